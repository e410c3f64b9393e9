/*
 * Turns text notation into musical data and renders it into a looping stereo buffer. parse_melody
 * and parse_chord both use pitch_class to read a note letter with an optional '#' or 'b'.
 * ChordChart stores chord changes by start step, and bass_tone, voicing and voiced_tone map a
 * chord to MIDI pitches above a floor. parse_pattern turns a repeating character string into hits.
 * Song keeps a dry buffer and a reverb send buffer; place and place_stereo write into both, echo
 * adds a circular ping-pong delay to a part, and mixdown adds the reverberated send to a copy of
 * the dry buffer.
 */
#include "score.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

namespace soundgen {

namespace {

// Reads a note letter at pos and an optional sharp or flat, moving pos past them; the result is
// wrapped into 0..11, so "Cb" gives 11 and "B#" gives 0.
int pitch_class(const std::string& text, size_t& pos) {
    // Indexed by the letter minus 'A'.
    static constexpr int naturals[] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    if (pos >= text.size() || text[pos] < 'A' || text[pos] > 'G') {
        throw std::runtime_error("Bad note name in \"" + text + "\"");
    }
    int pc = naturals[text[pos] - 'A'];
    ++pos;
    if (pos < text.size() && text[pos] == '#') {
        ++pc;
        ++pos;
    } else if (pos < text.size() && text[pos] == 'b') {
        --pc;
        ++pos;
    }
    return (pc + 12) % 12;
}

} // namespace

// Every token advances step by its length, so rests and "~" keep later notes in place. The MIDI
// number is 12 * (octave + 1) + pc, so "A4" gives 12 * 5 + 9 = 69. std::stod and std::stoi throw
// on a non-numeric length or a missing octave.
std::vector<Note> parse_melody(const std::string& text, double first_step) {
    std::vector<Note> notes;
    std::istringstream in(text);
    std::string token;
    double step = first_step;
    while (in >> token) {
        double length = 2.0;
        const size_t colon = token.find(':');
        std::string head = token.substr(0, colon);
        if (colon != std::string::npos) {
            length = std::stod(token.substr(colon + 1));
        }
        double velocity = 0.8;
        // The accent sits before the colon, so "C5!:4" is an accented C5 of four steps.
        if (!head.empty() && head.back() == '!') {
            velocity = 1.0;
            head.pop_back();
        }
        if (head == "~") {
            // A leading "~" with no note before it only advances the step.
            if (!notes.empty()) {
                notes.back().length += length;
            }
        } else if (head != "r") {
            size_t pos = 0;
            const int pc = pitch_class(head, pos);
            const int octave = std::stoi(head.substr(pos));
            notes.push_back({step, length, 12 * (octave + 1) + pc, velocity});
        }
        step += length;
    }
    return notes;
}

Chord parse_chord(const std::string& symbol) {
    size_t pos = 0;
    Chord chord;
    chord.root = pitch_class(symbol, pos);
    const std::string quality = symbol.substr(pos);
    struct Quality {
        const char* name;
        std::vector<int> intervals;
    };
    static const Quality qualities[] = {
        {"", {0, 4, 7}},
        {"m", {0, 3, 7}},
        {"7", {0, 4, 7, 10}},
        {"maj7", {0, 4, 7, 11}},
        {"m7", {0, 3, 7, 10}},
        {"m7b5", {0, 3, 6, 10}},
        {"sus2", {0, 2, 7}},
        {"sus4", {0, 5, 7}},
        {"7sus4", {0, 5, 7, 10}},
        {"add9", {0, 2, 4, 7}},
        {"m9", {0, 3, 7, 10, 14}},
        {"6", {0, 4, 7, 9}},
        {"maj9", {0, 4, 7, 11, 14}},
    };
    // The suffix must match an entry exactly, so "Cmaj" throws.
    for (const Quality& q : qualities) {
        if (quality == q.name) {
            chord.intervals = q.intervals;
            return chord;
        }
    }
    throw std::runtime_error("Unknown chord \"" + symbol + "\"");
}

ChordChart::ChordChart(const std::string& text) {
    std::istringstream in(text);
    std::string bar;
    double step = 0.0;
    while (in >> bar) {
        std::vector<std::string> parts;
        std::stringstream split(bar);
        std::string part;
        while (std::getline(split, part, ',')) {
            parts.push_back(part);
        }
        // A bar is 16 steps shared evenly by its comma-separated chords, so in "Em7,A7" the A7
        // starts 8 steps into the bar.
        const double each = 16.0 / static_cast<double>(parts.size());
        for (const std::string& p : parts) {
            changes_.emplace_back(step, parse_chord(p));
            step += each;
        }
    }
    if (changes_.empty()) {
        throw std::runtime_error("Empty chord chart");
    }
}

// Returns the last change starting at or before step, allowing 1e-9 for rounding; steps before the
// first change get the first chord, and steps past the chart keep the last one.
const Chord& ChordChart::at(double step) const {
    const Chord* current = &changes_.front().second;
    for (const auto& [start, chord] : changes_) {
        if (start <= step + 1e-9) {
            current = &chord;
        }
    }
    return *current;
}

int bass_tone(const Chord& chord, char symbol, int low) {
    // Folds the root into [low, low + 12): with low 40 and root 9 (A), ((9 - 40) % 12 + 12) % 12
    // is 5, giving 45.
    const int root = low + ((chord.root - low) % 12 + 12) % 12;
    const auto& iv = chord.intervals;
    switch (symbol) {
    case '3':
        // Every chord in the quality table has at least three intervals, so indexes 1 and 2 exist.
        return root + iv[1];
    case '5':
        return root + iv[2];
    case '7':
        return root + (iv.size() > 3 ? iv[3] : 12);
    case '8':
        return root + 12;
    default:
        return root;
    }
}

// Each tone is folded into [low, low + 12), then sorted and deduplicated, so the result ascends
// within one octave.
std::vector<int> voicing(const Chord& chord, int low) {
    std::vector<int> tones;
    for (int iv : chord.intervals) {
        const int pc = (chord.root + iv) % 12;
        tones.push_back(low + ((pc - low) % 12 + 12) % 12);
    }
    std::sort(tones.begin(), tones.end());
    tones.erase(std::unique(tones.begin(), tones.end()), tones.end());
    return tones;
}

int voiced_tone(const Chord& chord, int index, int low) {
    const std::vector<int> tones = voicing(chord, low);
    const int n = static_cast<int>(tones.size());
    // The index wraps over the tones and rises an octave per full pass: C major at low 60 gives
    // 60, 64, 67, and index 4 gives 64 + 12 = 76.
    return tones[static_cast<size_t>(index % n)] + 12 * (index / n);
}

std::vector<Hit> parse_pattern(const std::string& pattern, int first_bar, int bars) {
    std::vector<Hit> hits;
    const int total = bars * 16;
    for (int i = 0; i < total; ++i) {
        // A pattern shorter than the bars asked for repeats; hits get absolute steps from
        // first_bar * 16.
        const char c = pattern[static_cast<size_t>(i) % pattern.size()];
        if (c == '-') {
            // A '-' extends the previous hit only if that hit ends exactly at this step, so a '-'
            // after a '.' does nothing.
            if (!hits.empty() && hits.back().step + hits.back().length == first_bar * 16 + i) {
                hits.back().length += 1.0;
            }
        } else if (c != '.' && c != ' ') {
            hits.push_back({static_cast<double>(first_bar * 16 + i), c, 1.0});
        }
    }
    return hits;
}

// A step is a sixteenth note: at 120 bpm it lasts 60 / 120 / 4 = 0.125 s. Samples are interleaved
// stereo, two floats per frame, and the send starts as a silent copy of the dry buffer.
Song::Song(double bpm, int bars) : step_seconds_(60.0 / bpm / 4.0), bars_(bars) {
    const size_t frames = frame_of(bars * 16.0);
    dry_ = Audio{2, std::vector<float>(frames * 2, 0.0f)};
    send_ = dry_;
}

size_t Song::frame_of(double step) const {
    return static_cast<size_t>(std::llround(step * step_seconds_ * sample_rate));
}

void Song::place(double step, const Mono& mono, double gain, double pan, double reverb_send) {
    // The start frame is taken modulo the song length, so a step past the end lands from the
    // beginning.
    const size_t at = frame_of(step) % dry_.frames();
    add_looped(dry_, at, mono, gain, pan);
    // The send buffer only feeds the reverb in mixdown, so a zero send keeps the part dry.
    if (reverb_send > 0.0) {
        add_looped(send_, at, mono, gain * reverb_send, pan);
    }
}

void Song::place_stereo(double step, const Mono& left, const Mono& right, double gain,
                        double reverb_send) {
    const size_t at = frame_of(step) % dry_.frames();
    add_looped_stereo(dry_, at, left, right, gain);
    if (reverb_send > 0.0) {
        add_looped_stereo(send_, at, left, right, gain * reverb_send);
    }
}

void Song::echo(Audio& part, double steps, double feedback, double mix) const {
    // Ping-pong: each repeat crosses to the other side.
    const size_t frames = part.frames();
    const size_t delay = frame_of(steps);
    std::vector<float> line_l(delay, 0.0f), line_r(delay, 0.0f);
    std::vector<float> out(part.samples.size(), 0.0f);
    size_t pos = 0;
    // The first pass only fills the delay lines with the end of the loop, so on the second pass
    // echoes of the last notes spill over onto the start. The left line takes the mono sum plus
    // the right line's output, the right line only the left line's output, so each repeat
    // alternates sides.
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < frames; ++i) {
            const float dl = line_l[pos], dr = line_r[pos];
            line_l[pos] = 0.5f * (part.samples[2 * i] + part.samples[2 * i + 1]) +
                          static_cast<float>(feedback) * dr;
            line_r[pos] = static_cast<float>(feedback) * dl;
            pos = (pos + 1) % delay;
            if (pass == 1) {
                out[2 * i] = dl;
                out[2 * i + 1] = dr;
            }
        }
    }
    // Only the delayed signal is added, scaled by mix; the part itself is kept.
    for (size_t i = 0; i < out.size(); ++i) {
        part.samples[i] += static_cast<float>(mix) * out[i];
    }
}

Audio Song::mixdown(double room_size, double damping, double reverb_level) const {
    // The reverb runs at full level, and reverb_level scales it into the copy of the dry buffer.
    Audio wet = looped_reverb(send_, room_size, damping, 1.0);
    Audio out = dry_;
    for (size_t i = 0; i < out.samples.size(); ++i) {
        out.samples[i] += static_cast<float>(reverb_level) * wet.samples[i];
    }
    return out;
}

} // namespace soundgen
