/*
 * Synthesizes a voice sample by sample from key frames. At each sample time the keys are
 * interpolated into pitch, formant centres and source levels; a glottal pulse and high-passed
 * breath noise are mixed, sent through five resonators in series, and joined by a weaker parallel
 * high resonance. The keys must be non-empty and ordered by time. Pitch jitter and noise come from
 * an Rng seeded by the caller, so the same seed gives the same samples.
 */
#include "voice.h"

#include <algorithm>

namespace soundgen {

namespace {

// Interpolates linearly between the two keys around t and holds the first or last key outside
// them: keys at 0 s and 1 s with pitch 100 and 200 give 125 at t = 0.25.
VoiceKey key_at(const std::vector<VoiceKey>& keys, double t) {
    if (t <= keys.front().time) {
        return keys.front();
    }
    for (size_t k = 1; k < keys.size(); ++k) {
        if (t <= keys[k].time) {
            const VoiceKey& a = keys[k - 1];
            const VoiceKey& b = keys[k];
            const double x = (t - a.time) / (b.time - a.time);
            auto mix = [x](double p, double q) { return p + (q - p) * x; };
            return {t,
                    mix(a.pitch, b.pitch),
                    mix(a.f1, b.f1),
                    mix(a.f2, b.f2),
                    mix(a.f3, b.f3),
                    mix(a.voicing, b.voicing),
                    mix(a.breath, b.breath)};
        }
    }
    return keys.back();
}

// The rate of change of the airflow through the glottis over one period (Rosenberg
// pulse): a slow opening, a quick closing, then a closed phase.
double glottal_derivative(double phase) {
    // Fractions of one period: the opening takes 0.42, the closing the next 0.16, and the glottis
    // is closed for the remaining 0.42, which is why speak treats phase 0.58 and above as closed.
    constexpr double opening = 0.42;
    constexpr double closing = 0.16;
    if (phase < opening) {
        return std::sin(pi * phase / opening) * (pi / (2.0 * opening));
    }
    if (phase < opening + closing) {
        return -std::sin(pi * (phase - opening) / (2.0 * closing)) * (pi / (2.0 * closing));
    }
    return 0.0;
}

} // namespace

std::vector<float> speak(const std::vector<VoiceKey>& keys, double length, uint64_t seed) {
    std::vector<float> out(seconds(length), 0.0f);
    Rng rng(seed);
    Resonator formants[5];
    Resonator air;
    Svf breath_filter;
    double phase = 0.0;
    double jitter = 0.0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / sample_rate;
        const VoiceKey k = key_at(keys, t);
        // Filters are retuned and jitter is updated only every 32 samples; jitter moves 2% of the
        // way towards a new random value each time, giving a slow wander.
        if ((i & 31) == 0) {
            formants[0].tune(k.f1, 70.0 + 0.06 * k.f1);
            formants[1].tune(k.f2, 90.0 + 0.04 * k.f2);
            formants[2].tune(k.f3, 140.0);
            formants[3].tune(3500.0, 250.0);
            formants[4].tune(4500.0, 300.0);
            air.tune(6000.0, 1500.0);
            jitter += 0.02 * (rng.bipolar() - jitter);
        }
        // Pitch is shifted by up to 1% of jitter plus a 0.4% vibrato at 5 Hz.
        const double pitch = k.pitch * (1.0 + 0.01 * jitter + 0.004 * std::sin(two_pi * 5.0 * t));
        phase += pitch / sample_rate;
        // Keeps the phase in [0, 1) for glottal_derivative.
        phase -= std::floor(phase);
        const double pulse = glottal_derivative(phase) * 0.25;
        // Breath is louder while the glottis is open.
        const double noise =
            breath_filter.highpass(rng.bipolar(), 400.0, 0.7) * (phase < 0.58 ? 1.0 : 0.6);
        const double source = k.voicing * pulse + k.breath * 0.25 * noise;
        double x = source;
        for (Resonator& r : formants) {
            x = r.next(x);
        }
        // A weak parallel resonance keeps some air and edge above the cascade.
        const double presence = air.next(source) * 0.3;
        out[i] = static_cast<float>(x + presence);
    }
    return out;
}

} // namespace soundgen
