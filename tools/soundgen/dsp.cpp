/*
 * Sound building blocks working at sample_rate: saw and pulse oscillators smoothed at their jumps
 * by poly_blep, a state-variable filter, a one-pole low-pass, a two-pole resonator, a stereo comb
 * and allpass reverb, and an envelope. Each object keeps its phase or filter memory in its
 * members, so next() must be called once per sample in order. The remaining functions work on
 * whole buffers: they add mono or stereo sounds into an Audio loop with wrap-around, reverberate a
 * loop so its end flows into its start, and normalise and fade buffers. Audio samples are
 * interleaved pairs, left at 2 * i and right at 2 * i + 1.
 */
#include "dsp.h"

#include <algorithm>

namespace soundgen {

// Correction for a jump at phase wrap, non-zero only within one increment of it. After the wrap t
// runs from 0 to 1 and 2t - t^2 - 1 rises from -1 to 0; before it t runs from -1 to 0 and t^2 + 2t
// + 1 rises from 0 to 1. Example: increment 0.01, phase 0.005 gives t 0.5 and -0.25.
double poly_blep(double phase, double increment) {
    if (phase < increment) {
        const double t = phase / increment;
        return t + t - t * t - 1.0;
    }
    if (phase > 1.0 - increment) {
        const double t = (phase - 1.0) / increment;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

double Saw::next(double frequency) {
    const double increment = frequency / sample_rate;
    // The plain ramp 2p - 1 drops from +1 to -1 at the wrap; subtracting poly_blep rounds that
    // drop off.
    const double value = 2.0 * phase_ - 1.0 - poly_blep(phase_, increment);
    phase_ += increment;
    // Subtracting floor keeps the phase in [0, 1) even when the increment is 1 or more.
    phase_ -= std::floor(phase_);
    return value;
}

double Pulse::next(double frequency, double width) {
    const double increment = frequency / sample_rate;
    // High below width. The rise at phase 0 gets poly_blep added; the fall at width gets poly_blep
    // of the phase shifted by width, wrapped into [0, 1), subtracted.
    double value = phase_ < width ? 1.0 : -1.0;
    value += poly_blep(phase_, increment);
    double falling = phase_ - width;
    falling -= std::floor(falling);
    value -= poly_blep(falling, increment);
    phase_ += increment;
    phase_ -= std::floor(phase_);
    return value;
}

Svf::Out Svf::next(double input, double cutoff, double q) {
    // The coefficients are rebuilt when the cutoff has moved more than 0.2% or q has changed at
    // all.
    if (std::fabs(cutoff - cutoff_) > 0.002 * cutoff_ || q != q_) {
        // Recomputed only when the filter has moved audibly: tan() is costly.
        cutoff_ = cutoff;
        q_ = q;
        // The cutoff is held between 10 Hz and 0.45 of the sample rate before the tan() warp.
        const double g = std::tan(pi * std::clamp(cutoff, 10.0, 0.45 * sample_rate) / sample_rate);
        k_ = 1.0 / q;
        a1_ = 1.0 / (1.0 + g * (g + k_));
        a2_ = g * a1_;
        a3_ = g * a2_;
    }
    const double v3 = input - ic2_;
    const double v1 = a1_ * ic1_ + a2_ * v3;
    const double v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
    ic1_ = 2.0 * v1 - ic1_;
    ic2_ = 2.0 * v2 - ic2_;
    // v2, v1 and input - k * v1 - v2 are this trapezoidal filter's low-pass, band-pass and
    // high-pass outputs.
    return {v2, v1, input - k_ * v1 - v2};
}

double OnePole::next(double input, double cutoff) {
    if (cutoff != cutoff_) {
        cutoff_ = cutoff;
        // a = 1 - exp(-2 pi fc / fs), recomputed only when the cutoff changes.
        a_ = 1.0 - std::exp(-two_pi * cutoff / sample_rate);
    }
    state_ += a_ * (input - state_);
    return state_;
}

void Resonator::tune(double frequency, double bandwidth) {
    const double t = 1.0 / sample_rate;
    c_ = -std::exp(-two_pi * bandwidth * t);
    b_ = 2.0 * std::exp(-pi * bandwidth * t) * std::cos(two_pi * frequency * t);
    // With a = 1 - b - c, a constant input settles to the same value: the gain at 0 Hz is 1.
    a_ = 1.0 - b_ - c_;
}

double Resonator::next(double input) {
    const double y = a_ * input + b_ * y1_ + c_ * y2_;
    y2_ = y1_;
    y1_ = y;
    return y;
}

// Eight combs and four allpasses on each side; the right side's lines are 23 samples longer so the
// two sides differ. room_size 0 to 1 gives feedback 0.7 to 0.98. width 1 keeps each side to its
// own output (wet2 0); width 0 sends both halves to both outputs.
Reverb::Reverb(double room_size, double damping, double width) {
    static constexpr size_t comb_lengths[] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    static constexpr size_t allpass_lengths[] = {556, 441, 341, 225};
    constexpr size_t spread = 23;
    for (int side = 0; side < 2; ++side) {
        for (size_t n : comb_lengths) {
            combs_[side].push_back(Comb{std::vector<float>(n + side * spread, 0.0f)});
        }
        for (size_t n : allpass_lengths) {
            allpasses_[side].push_back(Allpass{std::vector<float>(n + side * spread, 0.0f)});
        }
    }
    feedback_ = static_cast<float>(0.7 + 0.28 * room_size);
    damping_ = static_cast<float>(0.4 * damping);
    wet1_ = static_cast<float>(0.5 * (1.0 + width));
    wet2_ = static_cast<float>(0.5 * (1.0 - width));
}

// The comb's feedback passes through a one-pole smoother, store, so higher damping dulls the
// repeats.
float Reverb::comb(Comb& c, float input) const {
    const float out = c.line[c.pos];
    c.store = out * (1.0f - damping_) + c.store * damping_;
    c.line[c.pos] = input + c.store * feedback_;
    if (++c.pos == c.line.size()) {
        c.pos = 0;
    }
    return out;
}

float Reverb::allpass(Allpass& a, float input) {
    const float delayed = a.line[a.pos];
    a.line[a.pos] = input + delayed * 0.5f;
    if (++a.pos == a.line.size()) {
        a.pos = 0;
    }
    return delayed - input;
}

void Reverb::process(float in_left, float in_right, float& out_left, float& out_right) {
    // Both input sides are summed into one signal and scaled down to 0.015 before entering all
    // combs.
    const float input = (in_left + in_right) * 0.015f;
    float wet[2] = {0.0f, 0.0f};
    for (int side = 0; side < 2; ++side) {
        for (Comb& c : combs_[side]) {
            wet[side] += comb(c, input);
        }
        for (Allpass& a : allpasses_[side]) {
            wet[side] = allpass(a, wet[side]);
        }
    }
    // wet1 weighs a side's own result, wet2 the other side's.
    out_left = wet[0] * wet1_ + wet[1] * wet2_;
    out_right = wet[1] * wet1_ + wet[0] * wet2_;
}

// Linear rise to 1 over attack, then exponential fall towards sustain with time constant decay,
// until hold; after hold, the level reached at hold falls with time constant release. Example:
// attack 0.01, decay 0.1, sustain 0.5, t 0.11 gives 0.5 + 0.5 * e^-1, about 0.684. Negative t
// gives 0.
double adsr(double t, double attack, double decay, double sustain, double hold, double release) {
    auto level_at = [&](double time) {
        if (time < attack) {
            return time / attack;
        }
        return sustain + (1.0 - sustain) * std::exp(-(time - attack) / decay);
    };
    if (t < 0.0) {
        return 0.0;
    }
    if (t < hold) {
        return level_at(t);
    }
    return level_at(hold) * std::exp(-(t - hold) / release);
}

void add_looped(Audio& mix, size_t start, const std::vector<float>& mono, double gain, double pan) {
    const size_t frames = mix.frames();
    // Equal-power pan: pan -1 gives left gain * sqrt 2 and right 0; pan 0 gives gain on both
    // sides.
    const double left = gain * std::cos((pan + 1.0) * pi / 4.0) * std::sqrt(2.0);
    const double right = gain * std::sin((pan + 1.0) * pi / 4.0) * std::sqrt(2.0);
    for (size_t i = 0; i < mono.size(); ++i) {
        // Indices wrap with the loop length, so a sound running past the end goes on at the start.
        const size_t at = (start + i) % frames;
        mix.samples[2 * at] += static_cast<float>(mono[i] * left);
        mix.samples[2 * at + 1] += static_cast<float>(mono[i] * right);
    }
}

void add_looped_stereo(Audio& mix, size_t start, const std::vector<float>& left,
                       const std::vector<float>& right, double gain) {
    const size_t frames = mix.frames();
    // Runs over left's length and reads right at the same indices, so right needs at least as many
    // samples.
    for (size_t i = 0; i < left.size(); ++i) {
        const size_t at = (start + i) % frames;
        mix.samples[2 * at] += static_cast<float>(left[i] * gain);
        mix.samples[2 * at + 1] += static_cast<float>(right[i] * gain);
    }
}

// The loop is run through the reverb twice and only the second pass is kept, so the tail from the
// loop's end is already heard at its start, as when the loop repeats.
Audio looped_reverb(const Audio& send, double room_size, double damping, double width) {
    Reverb reverb(room_size, damping, width);
    Audio wet{2, std::vector<float>(send.samples.size(), 0.0f)};
    const size_t frames = send.frames();
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < frames; ++i) {
            float l, r;
            reverb.process(send.samples[2 * i], send.samples[2 * i + 1], l, r);
            if (pass == 1) {
                wet.samples[2 * i] = l;
                wet.samples[2 * i + 1] = r;
            }
        }
    }
    return wet;
}

static double peak_of(const std::vector<float>& samples) {
    double peak = 0.0;
    for (float s : samples) {
        peak = std::max(peak, static_cast<double>(std::fabs(s)));
    }
    return peak;
}

// Scales so the largest absolute sample equals peak; a silent buffer is left unchanged rather than
// divided by zero.
void normalize_peak(std::vector<float>& mono, double peak) {
    const double current = peak_of(mono);
    if (current <= 0.0) {
        return;
    }
    const float scale = static_cast<float>(peak / current);
    for (float& s : mono) {
        s *= scale;
    }
}

// Both channels share one factor, set by the louder sample of either, so their balance is kept.
void normalize_peak(Audio& audio, double peak) {
    normalize_peak(audio.samples, peak);
}

// Raised-cosine fades, each capped at the buffer's length. The fade-in starts with the first
// sample at 0; the fade-out counts back from the last sample, which is also set to 0. A zero
// length skips its loop.
void fade_edges(std::vector<float>& mono, double fade_in_s, double fade_out_s) {
    const size_t in = std::min(mono.size(), seconds(fade_in_s));
    const size_t out = std::min(mono.size(), seconds(fade_out_s));
    for (size_t i = 0; i < in; ++i) {
        mono[i] *= static_cast<float>(0.5 - 0.5 * std::cos(pi * static_cast<double>(i) / in));
    }
    for (size_t i = 0; i < out; ++i) {
        const double w = 0.5 - 0.5 * std::cos(pi * static_cast<double>(i) / out);
        mono[mono.size() - 1 - i] *= static_cast<float>(w);
    }
}

} // namespace soundgen
