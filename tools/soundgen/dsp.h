#pragma once

// Small signal-processing kit for the sound generator: a seeded noise source,
// band-limited oscillators, filters, a reverb, and loop-aware buffers.
// Everything is deterministic: the same program gives the same samples.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace soundgen {

constexpr int sample_rate = 44100;
constexpr double pi = 3.14159265358979323846;
constexpr double two_pi = 2.0 * pi;

inline double midi_frequency(double note) {
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}
inline double decibels(double db) {
    return std::pow(10.0, db / 20.0);
}
inline size_t seconds(double s) {
    return static_cast<size_t>(std::lround(s * sample_rate));
}

// A fixed-seed generator (splitmix64): the noise of every sound is the same on every run.
class Rng {
  public:
    explicit Rng(uint64_t seed) : state_(seed) {}
    uint64_t next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
    double bipolar() { return 2.0 * uniform() - 1.0; }
    double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }

  private:
    uint64_t state_;
};

// Mono or stereo samples, interleaved, in the range -1..1.
struct Audio {
    int channels = 1;
    std::vector<float> samples;
    size_t frames() const { return samples.size() / static_cast<size_t>(channels); }
};

// Band-limited step correction for saw and pulse oscillators.
double poly_blep(double phase, double increment);

// A sawtooth that follows a changing frequency.
class Saw {
  public:
    explicit Saw(double phase = 0.0) : phase_(phase) {}
    double next(double frequency);

  private:
    double phase_;
};

// A pulse wave with a variable duty cycle.
class Pulse {
  public:
    explicit Pulse(double phase = 0.0) : phase_(phase) {}
    double next(double frequency, double width);

  private:
    double phase_;
};

// Zero-delay-feedback state-variable filter; one call gives low, band and high pass.
class Svf {
  public:
    struct Out {
        double low, band, high;
    };
    Out next(double input, double cutoff, double q);
    double lowpass(double x, double cutoff, double q) { return next(x, cutoff, q).low; }
    double bandpass(double x, double cutoff, double q) { return next(x, cutoff, q).band; }
    double highpass(double x, double cutoff, double q) { return next(x, cutoff, q).high; }

  private:
    double ic1_ = 0.0, ic2_ = 0.0;
    double cutoff_ = -1.0, q_ = -1.0, k_ = 0.0, a1_ = 0.0, a2_ = 0.0, a3_ = 0.0;
};

// One-pole smoothing lowpass.
class OnePole {
  public:
    double next(double input, double cutoff);

  private:
    double state_ = 0.0;
    double cutoff_ = -1.0, a_ = 0.0;
};

// A two-pole resonance with unity gain at its centre: a mode of a struck body or a
// formant of the voice.
class Resonator {
  public:
    void tune(double frequency, double bandwidth);
    double next(double input);

  private:
    double a_ = 0.0, b_ = 0.0, c_ = 0.0, y1_ = 0.0, y2_ = 0.0;
};

// Stereo room reverb: parallel damped combs and serial allpasses per side.
class Reverb {
  public:
    Reverb(double room_size, double damping, double width);
    void process(float in_left, float in_right, float& out_left, float& out_right);

  private:
    struct Comb {
        std::vector<float> line;
        size_t pos = 0;
        float store = 0.0f;
    };
    struct Allpass {
        std::vector<float> line;
        size_t pos = 0;
    };
    float comb(Comb& c, float input) const;
    static float allpass(Allpass& a, float input);
    std::vector<Comb> combs_[2];
    std::vector<Allpass> allpasses_[2];
    float feedback_, damping_, wet1_, wet2_;
};

// Exponential attack/decay envelope value at time t (seconds) for a note held for `hold`
// seconds: linear attack, exponential decay towards `sustain`, exponential release.
double adsr(double t, double attack, double decay, double sustain, double hold, double release);

// Adds a mono signal into a looping stereo mix at `start`, wrapping around the end so
// that tails continue at the beginning of the loop.
void add_looped(Audio& mix, size_t start, const std::vector<float>& mono, double gain, double pan);
void add_looped_stereo(Audio& mix, size_t start, const std::vector<float>& left,
                       const std::vector<float>& right, double gain);

// Runs a stateful per-frame process over a loop twice and keeps the second pass, so the
// filters' memory at the start is what the end of the loop left there: the loop joins.
template <typename Process> std::vector<float> circular(size_t frames, Process&& process) {
    std::vector<float> out(frames);
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < frames; ++i) {
            const float v = static_cast<float>(process(i));
            if (pass == 1) {
                out[i] = v;
            }
        }
    }
    return out;
}

// Reverb over a whole loop, run circularly; returns the wet signal only.
Audio looped_reverb(const Audio& send, double room_size, double damping, double width);

// Scales so that the largest absolute sample is `peak`.
void normalize_peak(Audio& audio, double peak);
void normalize_peak(std::vector<float>& mono, double peak);

// Short fades at both ends of a one-shot so it starts and stops without a click.
void fade_edges(std::vector<float>& mono, double fade_in_s, double fade_out_s);

} // namespace soundgen
