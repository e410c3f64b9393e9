#pragma once

// Writing music down: melodies as note names with lengths, chords by symbol, rhythm
// patterns as one character per sixteenth, and a looping song buffer they render into.

#include "dsp.h"
#include "instruments.h"

#include <string>
#include <vector>

namespace soundgen {

// Times are in sixteenth-note steps from the start of the song.
struct Note {
    double step;
    double length;
    int midi;
    double velocity;
};

// "C5:4 r:2 F#4 Bb3:6 ~:2": a note name with octave or "r" for a rest, and a length in
// steps after the colon (2 when left out); "~" lengthens the previous note. A "!" after
// the note accents it.
std::vector<Note> parse_melody(const std::string& text, double first_step = 0.0);

struct Chord {
    int root = 0;               // pitch class, C = 0
    std::vector<int> intervals; // semitones above the root, ascending
};

// "Am7", "Bbmaj7", "C7sus4", "F#m7b5", "Gsus2", "Dadd9", "E".
Chord parse_chord(const std::string& symbol);

// One chord symbol per bar; "Em7,A7" splits the bar in two.
class ChordChart {
  public:
    explicit ChordChart(const std::string& text);
    const Chord& at(double step) const;

  private:
    std::vector<std::pair<double, Chord>> changes_;
};

// The pitch of a chord tone. Bass symbols: '1' root, '3' and '5' the next chord tones,
// '7' the fourth (or the octave in a triad), '8' the octave; the root sits in
// [low, low + 12). Voicing letters 'a', 'b', 'c', ... count chord tones upwards from the
// lowest one in [low, low + 12), continuing into the next octave.
int bass_tone(const Chord& chord, char symbol, int low);
int voiced_tone(const Chord& chord, int index, int low);
std::vector<int> voicing(const Chord& chord, int low);

// A rhythm: one character per step, repeated over the bars asked for; '.' is silence,
// '-' holds the previous event, anything else starts an event.
struct Hit {
    double step;
    char symbol;
    double length; // in steps, including the held steps
};
std::vector<Hit> parse_pattern(const std::string& pattern, int first_bar, int bars);

// A looping stereo song: notes placed near the end wrap round to the beginning.
class Song {
  public:
    Song(double bpm, int bars);
    size_t frame_of(double step) const;
    double seconds_of(double steps) const { return steps * step_seconds_; }
    int bars() const { return bars_; }

    void place(double step, const Mono& mono, double gain, double pan, double reverb_send);
    void place_stereo(double step, const Mono& left, const Mono& right, double gain,
                      double reverb_send);
    // A delay of `steps` with feedback, added to a part before mixing (circular).
    void echo(Audio& part, double steps, double feedback, double mix) const;

    Audio& dry() { return dry_; }
    Audio& send() { return send_; }
    Audio mixdown(double room_size, double damping, double reverb_level) const;

  private:
    double step_seconds_;
    int bars_;
    Audio dry_, send_;
};

} // namespace soundgen
