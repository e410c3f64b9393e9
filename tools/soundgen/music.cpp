/*
 * Composes the four looping music tracks from text scores. Each track builds a Song, then helpers
 * parse melody strings or sixteen-character step patterns, render each note or hit with an
 * instrument voice, and place the result at its step with gain, pan and a send amount. The chord,
 * pad, bass and arpeggio helpers take their pitches from the ChordChart entry at each hit's step.
 * Drum noise and velocity jitter come from seeds built from step and pan, so every run renders
 * alike. Each track ends with a mixdown and a peak normalisation to music_peak.
 */
#include "music.h"

#include "score.h"

#include <functional>

namespace soundgen {

namespace {

using Voice = std::function<Mono(double frequency, double seconds, double velocity)>;
using Drum = std::function<Mono(double velocity, uint64_t seed)>;

// Maps a pattern symbol to a velocity: 'X' accents at 1.0, 'o' is soft at 0.45, and every other
// symbol, such as 'x' or a bass digit, gets 0.75.
double hit_velocity(char symbol) {
    switch (symbol) {
    case 'X':
        return 1.0;
    case 'o':
        return 0.45;
    default:
        return 0.75;
    }
}

// Melody lines: one string per bar range, starting at `bar`.
void play_melody(Song& song, const std::string& text, int bar, const Voice& voice, double gain,
                 double pan, double send) {
    // bar * 16.0 turns the bar into the starting step, sixteen steps to a bar; each note's length
    // in steps becomes seconds at the song's tempo before the voice renders it.
    for (const Note& n : parse_melody(text, bar * 16.0)) {
        song.place(n.step, voice(midi_frequency(n.midi), song.seconds_of(n.length), n.velocity),
                   gain, pan, send);
    }
}

void play_drum(Song& song, const std::string& pattern, int bar, int bars, const Drum& drum,
               double gain, double pan, double send) {
    for (const Hit& h : parse_pattern(pattern, bar, bars)) {
        // The seed mixes the hit's step with its pan, so hits within one part never share noise;
        // e.g. step 4 at pan 0.05 gives 4 * 7919 + 505 = 32181. Parts on the same pan, like snare
        // and clap in lightsaberpop_music, share a seed at a shared step.
        const uint64_t seed =
            static_cast<uint64_t>(h.step) * 7919u + static_cast<uint64_t>(pan * 100 + 500);
        // A drummer never hits twice exactly alike.
        Rng feel(seed);
        // The same seed drives this jitter and the drum's own noise; a draw of 0.5 leaves the
        // velocity unchanged, and the factor runs from 0.92 to 1.08 as the draw goes from 0 to 1.
        const double velocity = hit_velocity(h.symbol) * (0.92 + 0.16 * feel.uniform());
        song.place(h.step, drum(velocity, seed), gain, pan, send);
    }
}

// Chords struck on the pattern's events, voiced close above `low`, spread a little.
void play_chords(Song& song, const ChordChart& chart, const std::string& pattern, int bar, int bars,
                 int low, const Voice& voice, double gain, double send) {
    for (const Hit& h : parse_pattern(pattern, bar, bars)) {
        // Each hit voices the chord the chart gives for its own step, not the bar's first.
        const std::vector<int> tones = voicing(chart.at(h.step), low);
        for (size_t k = 0; k < tones.size(); ++k) {
            // Tones fan out evenly from -0.5 to 0.5 in the order voicing returns them: four tones
            // sit at -0.5, -0.17, 0.17 and 0.5; a single tone stays centred.
            const double pan =
                tones.size() > 1 ? -0.5 + static_cast<double>(k) / (tones.size() - 1) : 0.0;
            song.place(
                h.step,
                voice(midi_frequency(tones[k]), song.seconds_of(h.length), hit_velocity(h.symbol)),
                gain, pan, send);
        }
    }
}

void play_pad(Song& song, const ChordChart& chart, const std::string& pattern, int bar, int bars,
              int low, double cutoff, double gain, double send) {
    for (const Hit& h : parse_pattern(pattern, bar, bars)) {
        for (int tone : voicing(chart.at(h.step), low)) {
            Mono left, right;
            // Every tone gets its own stereo saw_pad pair at full velocity, so loudness comes only
            // from gain; place_stereo takes no pan because the width comes from the pair itself.
            saw_pad(midi_frequency(tone), song.seconds_of(h.length), 1.0, cutoff, left, right);
            song.place_stereo(h.step, left, right, gain, send);
        }
    }
}

void play_bass(Song& song, const ChordChart& chart, const std::string& pattern, int bar, int bars,
               int low, const Voice& voice, double gain, double send) {
    for (const Hit& h : parse_pattern(pattern, bar, bars)) {
        const int tone = bass_tone(chart.at(h.step), h.symbol, low);
        // Bass notes are cut to 90% of the hit's length, played at a fixed 0.9 velocity and always
        // centred.
        song.place(h.step, voice(midi_frequency(tone), song.seconds_of(h.length) * 0.9, 0.9), gain,
                   0.0, send);
    }
}

// Arpeggios: letters a, b, c, ... pick chord tones upwards from `low`; capitals accent.
void play_arp(Song& song, const ChordChart& chart, const std::string& pattern, int bar, int bars,
              int low, const Voice& voice, double gain, double pan, double send) {
    for (const Hit& h : parse_pattern(pattern, bar, bars)) {
        const bool accent = h.symbol >= 'A' && h.symbol <= 'Z';
        // Upper and lower case give the same index, so 'B' and 'b' both ask for the second chord
        // tone; only the velocity differs, 1.0 against 0.7.
        const int index = accent ? h.symbol - 'A' : h.symbol - 'a';
        const int tone = voiced_tone(chart.at(h.step), index, low);
        song.place(h.step,
                   voice(midi_frequency(tone), song.seconds_of(h.length), accent ? 1.0 : 0.7), gain,
                   pan, send);
    }
}

// Adds another song's parts (rendered separately, e.g. to put an echo on them) to a song.
void merge(Song& into, Song& part, double gain, double send) {
    // Loops over into's length and reads part at the same index, so part must hold at least as
    // many samples; lightsaberpop_music meets this by building both songs with the same tempo and
    // bar count.
    for (size_t i = 0; i < into.dry().samples.size(); ++i) {
        into.dry().samples[i] += static_cast<float>(gain) * part.dry().samples[i];
        // Only part's dry buffer is read; it feeds into's send at gain * send, e.g. 1.0 * 0.7 for
        // the echoed lead.
        into.send().samples[i] += static_cast<float>(gain * send) * part.dry().samples[i];
    }
}

constexpr double music_peak = 0.5; // about -6 dBFS: the effects play on top of the music

} // namespace

Audio lobby_music() {
    Song song(84.0, 12);
    const ChordChart chart("Fmaj7 Am7 Bbmaj7 C7sus4,C7 Fmaj7 Am7 Dm7 Gm7,C7 "
                           "Bbmaj7 Am7 Gm7 C7sus4,C7");
    // Each double-spaced group adds up to sixteen steps, e.g. r:2 A4:2 C5:2 E5:6 D5:2 C5:2, which
    // keeps the melody aligned with the bars.
    play_melody(song,
                "r:2 A4:2 C5:2 E5:6 D5:2 C5:2  D5:2 C5:2 A4:4 G4:2 E4:6 "
                "r:2 F4:2 A4:2 D5:6 C5:2 Bb4:2  A4:4 G4:4 r:2 G4:2 A4:2 Bb4:2 "
                "C5:6 A4:2 F5:4 E5:4  E5:2 D5:2 C5:2 A4:2 C5:8 "
                "r:2 D5:2 F5:2 A5:6 G5:2 F5:2  F5:4 D5:2 Bb4:2 C5:2 E5:6 "
                "F5:8 D5:4 Bb4:4  C5:6 E5:2 G5:4 E5:4 "
                "D5:6 Bb4:2 G4:4 A4:2 Bb4:2  C5:4 Bb4:2 A4:2 G4:8",
                0, vibraphone, 0.42, 0.25, 0.6);
    play_chords(song, chart, "x-----x-x-------", 0, 12, 53, electric_piano, 0.2, 0.5);
    play_pad(song, chart, "x-------x-------", 0, 12, 57, 900.0, 0.07, 0.8);
    play_bass(song, chart, "1-----5-1-----5-", 0, 12, 33, round_bass, 0.55, 0.1);
    // The kick and woodblock lambdas ignore the seed, so only their velocity varies from hit to
    // hit; the shaker below uses it.
    play_drum(
        song, "x.........x.....", 0, 12, [](double v, uint64_t) { return kick(v * 0.8); }, 0.5, 0.0,
        0.05);
    play_drum(
        song, "....x.......x...", 0, 12, [](double v, uint64_t) { return woodblock(v, 1100.0); },
        0.18, -0.3, 0.4);
    play_drum(song, "o.x.o.x.o.x.o.xo", 0, 12, shaker, 0.22, 0.35, 0.3);
    Audio out = song.mixdown(0.75, 0.5, 0.7);
    normalize_peak(out, music_peak);
    return out;
}

Audio trelkpop_music() {
    Song song(120.0, 16);
    const ChordChart chart("Am F C G Am F C G F G C Am F G E7 E7");
    // The mallet and pluck wrappers drop the note length, since marimba and plucked_string take
    // none.
    const Voice mallet = [](double f, double, double v) { return marimba(f, v); };
    play_melody(song,
                "A4 C5 E5 A5 G5 E5 C5 E5  F5:4 E5 C5 A4:4 C5:4 "
                "G4 C5 E5 G5:4 E5 D5 C5  D5:4 B4 G4 B4:4 D5:4 "
                "A5 G5 E5 C5 E5 G5 A5:4  C6:4 A5 F5 A5:4 r:4 "
                "G5 E5 C5 E5 G5 C6 B5 G5  D5:4 G5:4 B5:4 D6:4 "
                "C6:6 A5 F5:4 A5:4  B5:6 G5 D5:4 G5:4 "
                "E6:4 D6 C6 G5:4 E5:4  A5:6 C6 E6:4 C6:4 "
                "F5 A5 C6 F6 E6 C6 A5 C6  D6:4 B5:4 G5:4 D6:4 "
                "E6:4 D6 B5 G#5:4 E5:4  B5 G#5 E5 D5 B4 D5 G#4:4",
                0, mallet, 0.45, 0.15, 0.35);
    const Voice pluck = [](double f, double, double v) {
        // The pluck seed follows pitch: a 220 Hz note always seeds 220000, so equal pitches pluck
        // alike.
        return plucked_string(f, v, static_cast<uint64_t>(f * 1000.0));
    };
    play_arp(song, chart, "a.c.b.c.a.c.b.c.", 4, 12, 57, pluck, 0.3, -0.45, 0.3);
    play_pad(song, chart, "x---------------", 8, 8, 55, 1500.0, 0.06, 0.7);
    const Voice bass = [](double f, double s, double v) { return synth_bass(f, s, v, 0.6); };
    // The bass rhythm changes at bar 8, where the kick, hats and claps below also change.
    play_bass(song, chart, "1-.1..1.1-.1..5.", 0, 8, 33, bass, 0.5, 0.0);
    play_bass(song, chart, "1.8.1.8.1.8.5.8.", 8, 8, 33, bass, 0.5, 0.0);
    const Drum kick_drum = [](double v, uint64_t) { return kick(v); };
    play_drum(song, "x.......x.x.....", 0, 8, kick_drum, 0.6, 0.0, 0.0);
    play_drum(song, "x...x...x...x...", 8, 8, kick_drum, 0.6, 0.0, 0.0);
    // Snare covers bars 0 to 14, and an accented fill takes the last bar, 15.
    play_drum(song, "....x.......x...", 0, 15, snare, 0.35, 0.05, 0.25);
    play_drum(song, "....x.......xoXX", 15, 1, snare, 0.35, 0.05, 0.25);
    play_drum(song, "....x.......x...", 8, 8, clap, 0.25, -0.1, 0.3);
    const Drum closed_hat = [](double v, uint64_t s) { return hihat(v, 0.025, s); };
    const Drum open_hat = [](double v, uint64_t s) { return hihat(v, 0.15, s); };
    play_drum(song, "o.x.o.x.o.x.o.x.", 0, 8, closed_hat, 0.3, 0.3, 0.1);
    play_drum(song, "xoxoxoxoxoxoxoxo", 8, 8, closed_hat, 0.25, 0.3, 0.1);
    play_drum(song, "..x...x...x...x.", 8, 8, open_hat, 0.18, -0.3, 0.2);
    play_drum(
        song, "...x.....x....x.", 0, 8, [](double v, uint64_t) { return woodblock(v, 900.0); }, 0.2,
        -0.4, 0.3);
    play_drum(song, "X...............", 8, 1, crash, 0.25, 0.2, 0.3);
    // A crash on bar 0 as well as bar 8 marks the top of the loop each time it restarts.
    play_drum(song, "X...............", 0, 1, crash, 0.25, 0.2, 0.3);
    Audio out = song.mixdown(0.55, 0.5, 0.5);
    normalize_peak(out, music_peak);
    return out;
}

Audio talttapop_music() {
    Song song(126.0, 20);
    const ChordChart chart("Dm7 G7 Dm7 G7 Dm7 G7 Bbmaj7 A7 Gm7 C7 Fmaj7 Bbmaj7 Em7b5,A7 Dm7 "
                           "Gm7 A7 Dm7 G7 Bbmaj7 A7");
    play_melody(song,
                "r:2 A4 C5 D5:3 F5:3 D5 C5  B4 G4 r:4 F5 E5 D5:4 "
                "r:2 A4 C5 D5:3 F5:3 G5 A5  G5:4 F5 D5 B4:4 r:4 "
                "D6:3 C6:3 A5 C6:3 A5:3 G5  F5 G5 A5:4 G5 F5 D5:4 "
                "F5:4 D5 F5 A5:6 G5  E5:4 C#5 E5 G5:4 A5:4 "
                "Bb5:4 A5 G5 D5:4 F5:4  E5:4 G5 Bb5 C6:6 Bb5 "
                "A5:8 G5 F5 E5:4  D5:4 F5:4 A5:4 Bb5:4 "
                "G5:4 E5:4 C#6:4 A5:4  D6:8 r:2 A5 F5 D5 "
                "G5 A5 Bb5 D6 C6:4 Bb5:4  A5:4 G5 E5 C#5:4 E5:4 "
                "r:16  r:8 F5 G5 A5:4  Bb5:4 A5:4 F5:4 D5:4  E5:4 G5:4 C#5:4 E5:4",
                0, square_lead, 0.28, 0.1, 0.3);
    play_chords(song, chart, "..x-..x-.x..x-..", 0, 20, 60, clav, 0.12, 0.15);
    play_pad(song, chart, "x---------------", 8, 8, 57, 2200.0, 0.05, 0.5);
    const Voice bass = [](double f, double s, double v) { return synth_bass(f, s, v, 1.0); };
    play_bass(song, chart, "1-.1..8.1-.75.8.", 0, 20, 33, bass, 0.5, 0.0);
    const Drum kick_drum = [](double v, uint64_t) { return kick(v); };
    play_drum(song, "x.....x...x.....", 0, 8, kick_drum, 0.6, 0.0, 0.0);
    play_drum(song, "x.....x.x.....x.", 8, 8, kick_drum, 0.6, 0.0, 0.0);
    play_drum(song, "x...............", 16, 2, kick_drum, 0.6, 0.0, 0.0);
    play_drum(song, "x.....x.x.....x.", 18, 2, kick_drum, 0.6, 0.0, 0.0);
    play_drum(song, "....x..o....x.o.", 0, 16, snare, 0.35, 0.05, 0.2);
    play_drum(song, "....x.......x...", 16, 3, snare, 0.3, 0.05, 0.3);
    play_drum(song, "....x...x.x.XXXX", 19, 1, snare, 0.3, 0.05, 0.3);
    play_drum(song, "....x.......x...", 8, 8, clap, 0.22, -0.15, 0.3);
    const Drum closed_hat = [](double v, uint64_t s) { return hihat(v, 0.02, s); };
    play_drum(song, "xoxoxoxoxoxoxoxo", 0, 16, closed_hat, 0.28, 0.3, 0.05);
    play_drum(song, "x.x.x.x.x.x.x.x.", 16, 4, closed_hat, 0.28, 0.3, 0.05);
    play_drum(song, "..x...x...x...x.", 8, 8, shaker, 0.25, -0.4, 0.2);
    play_drum(song, "X...............", 8, 1, crash, 0.22, -0.2, 0.3);
    play_drum(song, "X...............", 0, 1, crash, 0.22, -0.2, 0.3);
    // The riser starts at bar 18 (step 288) and lasts 32 steps, two bars, so it ends with the song
    // at the loop point; seed 18 fixes its noise.
    song.place(18 * 16.0, riser(song.seconds_of(32.0), 18), 0.25, 0.0, 0.4);
    Audio out = song.mixdown(0.5, 0.6, 0.45);
    normalize_peak(out, music_peak);
    return out;
}

Audio lightsaberpop_music() {
    Song song(110.0, 16);
    const ChordChart chart("Em Cmaj7 G D Em Cmaj7 G D Am7 Em Cmaj7 D Am7 Bm7 Cmaj7 Dsus4,D");
    // The lead is rendered on its own song of equal tempo and length so the echo applies to it
    // alone before merge adds it in.
    Song lead(110.0, 16);
    play_melody(lead,
                "B4:6 E5 G5:4 F#5:4  E5:8 D5:4 B4:4  D5:6 G5 B5:4 A5:4  F#5:8 A5:4 D5:4 "
                "G5:6 F#5 E5:4 B4:4  C5:4 E5:4 G5:4 B5:4  D6:6 B5 G5:4 B5:4  A5:12 F#5:4 "
                "E6:6 C6 A5:4 G5:4  B5:8 G5:4 E5:4  G5:4 B5:4 E6:4 D6:4  F#6:6 E6 D6:4 A5:4 "
                "C6:6 B5 A5:4 E5:4  F#5:6 A5 D6:4 B5:4  E6:8 D6:4 B5:4  A5:4 G5:4 F#5:8",
                0, fm_bell, 0.3, 0.0, 0.0);
    lead.echo(lead.dry(), 3.0, 0.45, 0.55);
    merge(song, lead, 1.0, 0.7);
    for (int bar = 0; bar < 16; ++bar) {
        // The arpeggio's filter opens and closes over eight bars.
        const double cutoff = 900.0 + 2200.0 * (0.5 - 0.5 * std::cos(two_pi * bar / 8.0));
        // Captures this bar's cutoff by value; play_arp covers one bar per call so each bar keeps
        // its own filter setting.
        const Voice arp = [cutoff](double f, double s, double v) {
            return saw_arp(f, s, v, cutoff);
        };
        play_arp(song, chart, "aBcdaBcdaBcdaBcd", bar, 1, 64, arp, 0.13, 0.35, 0.5);
    }
    play_pad(song, chart, "x---------------", 0, 16, 52, 1300.0, 0.07, 1.0);
    const Voice bass = [](double f, double s, double v) { return synth_bass(f, s, v, 0.5); };
    play_bass(song, chart, "1.8.1.8.1.8.1.8.", 0, 16, 31, bass, 0.45, 0.0);
    const Drum kick_drum = [](double v, uint64_t) { return kick(v); };
    // The kick plays two hits a bar for bars 0 and 1, then four a bar from bar 2, where snare and
    // clap also enter.
    play_drum(song, "x.......x.......", 0, 2, kick_drum, 0.6, 0.0, 0.0);
    play_drum(song, "x...x...x...x...", 2, 14, kick_drum, 0.6, 0.0, 0.0);
    play_drum(song, "....x.......x...", 2, 14, snare, 0.3, 0.0, 0.5);
    play_drum(song, "....x.......x...", 2, 14, clap, 0.22, 0.0, 0.6);
    const Drum open_hat = [](double v, uint64_t s) { return hihat(v, 0.09, s); };
    const Drum closed_hat = [](double v, uint64_t s) { return hihat(v, 0.02, s); };
    play_drum(song, "..x...x...x...x.", 0, 16, open_hat, 0.22, -0.25, 0.2);
    play_drum(song, "oxoooxoooxoooxoo", 8, 8, closed_hat, 0.2, 0.3, 0.1);
    play_drum(song, "X...............", 8, 1, crash, 0.25, 0.0, 0.5);
    // Each riser spans 32 steps, from bar 6 to the crash at bar 8 and from bar 14 to the loop
    // point at bar 16; the bar number doubles as the seed.
    song.place(6 * 16.0, riser(song.seconds_of(32.0), 6), 0.3, 0.0, 0.6);
    song.place(14 * 16.0, riser(song.seconds_of(32.0), 14), 0.3, 0.0, 0.6);
    Audio out = song.mixdown(0.85, 0.3, 0.8);
    normalize_peak(out, music_peak);
    return out;
}

} // namespace soundgen
