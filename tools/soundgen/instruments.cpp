/*
 * Renders single instrument notes and drum hits as mono buffers for the music. Each function takes
 * a zeroed buffer from make, long enough for the held length plus a release tail. It fills the
 * buffer frame by frame using time_of(i), mixing oscillators, filters and adsr envelopes, and
 * velocity scales the result. Voices built on noise take a seed, so each hit is reproducible, and
 * many end with fade_edges so the buffer finishes at zero. saw_pad instead fills a stereo pair
 * through the two buffers it is given.
 */
#include "instruments.h"

#include <algorithm>

namespace soundgen {

namespace {

// A zeroed buffer of seconds(length_s) frames, rounded to the nearest frame.
Mono make(double length_s) {
    return Mono(seconds(length_s), 0.0f);
}

double time_of(size_t i) {
    return static_cast<double>(i) / sample_rate;
}

} // namespace

Mono electric_piano(double frequency, double length, double velocity) {
    // Two-operator FM tine: the bright strike mellows as the index falls.
    const double release = 0.25;
    Mono out = make(length + release + 0.05);
    double phase_c = 0.0, phase_m = 0.0, phase_t = 0.0;
    // The modulation index starts between 1.2 and 3.0 for velocity 0 to 1. It falls with a 0.35 s
    // constant toward a floor of 0.25, so the strike is bright and the tail is nearly sinusoidal.
    const double index0 = 1.2 + 1.8 * velocity;
    // Higher notes decay faster: 2.6 s at 220 Hz and about 1.49 s at 880 Hz. The result is clamped
    // to the range 0.6 s to 4 s.
    const double decay = std::clamp(2.6 * std::pow(220.0 / frequency, 0.4), 0.6, 4.0);
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = time_of(i);
        const double index = index0 * std::exp(-t / 0.35) + 0.25;
        const double tine = 0.25 * velocity * std::exp(-t / 0.03) * std::sin(phase_t);
        const double carrier = std::sin(phase_c + index * std::sin(phase_m));
        // A sustain of 0 makes the note keep decaying even while it is held.
        const double env = adsr(t, 0.002, decay, 0.0, length, release / 3.0);
        out[i] = static_cast<float>(velocity * env * (carrier + tine));
        phase_c += two_pi * frequency / sample_rate;
        phase_m += two_pi * frequency / sample_rate;
        // The carrier and the modulator share the note's frequency, giving a 1:1 FM ratio. The
        // tine rings at 14 times the frequency and dies away within about 30 ms.
        phase_t += two_pi * frequency * 14.0 / sample_rate;
    }
    return out;
}

Mono vibraphone(double frequency, double length, double velocity) {
    // Struck metal bar with the slow tremolo of the motor-driven resonators.
    const double release = 0.4;
    Mono out = make(length + release + 0.05);
    static constexpr double ratios[] = {1.0, 4.0, 10.0};
    static constexpr double amps[] = {1.0, 0.25, 0.06};
    static constexpr double decays[] = {2.8, 0.5, 0.12};
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = time_of(i);
        double v = 0.0;
        for (int k = 0; k < 3; ++k) {
            v += amps[k] * std::exp(-t / decays[k]) * std::sin(two_pi * frequency * ratios[k] * t);
        }
        // The tremolo dips the gain between 1 and 0.82 at 5.2 Hz. It starts at full gain, because
        // the cosine term is zero at t = 0.
        const double tremolo = 1.0 - 0.18 * (0.5 - 0.5 * std::cos(two_pi * 5.2 * t));
        const double attack = std::min(1.0, t / 0.002);
        // After the note ends, the damping decays with a constant of release/4 = 0.1 s. The buffer
        // holds 0.45 s past length, which is about 4.5 constants.
        const double damp = t < length ? 1.0 : std::exp(-(t - length) / (release / 4.0));
        out[i] = static_cast<float>(velocity * attack * damp * tremolo * v);
    }
    return out;
}

Mono marimba(double frequency, double velocity) {
    // A tuned wooden bar: fundamental, its tuned fourth partial, a hint of the tenth, and
    // the knock of the mallet.
    Mono out = make(1.2);
    // The decay is 0.55 s at 440 Hz and grows for lower notes. 110 Hz gives 1.1 s, clamped to 1.0,
    // and 1760 Hz gives 0.275 s.
    const double decay = std::clamp(0.55 * std::pow(440.0 / frequency, 0.5), 0.15, 1.0);
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = time_of(i);
        double v = std::exp(-t / decay) * std::sin(two_pi * frequency * t);
        // The 3.93× partial decays four times faster than the fundamental.
        v += 0.3 * std::exp(-t / (decay * 0.25)) * std::sin(two_pi * frequency * 3.93 * t);
        v += 0.08 * std::exp(-t / 0.015) * std::sin(two_pi * frequency * 9.2 * t);
        const double attack = std::min(1.0, t / 0.0015);
        out[i] = static_cast<float>(velocity * attack * v);
    }
    // With no fade-in and a 50 ms fade-out, the fixed 1.2 s buffer ends at zero even for low notes
    // that are still ringing.
    fade_edges(out, 0.0, 0.05);
    return out;
}

Mono plucked_string(double frequency, double velocity, uint64_t seed) {
    // Karplus-Strong: a burst of noise circulating in a damped delay line.
    Mono out = make(1.4);
    Rng rng(seed);
    // The delay is one period in frames, split into integer and fractional parts. For example, 220
    // Hz gives 200.45, so length is 200 and frac is 0.45.
    const double period = static_cast<double>(sample_rate) / frequency;
    const size_t length = static_cast<size_t>(period);
    const double frac = period - static_cast<double>(length);
    std::vector<double> line(length + 2);
    OnePole soften;
    for (double& s : line) {
        // The starting noise is one-pole lowpassed at 1200 Hz for velocity 0, rising to 2700 Hz at
        // velocity 1, so softer plucks start duller.
        s = soften.next(rng.bipolar(), 1200.0 + 1500.0 * velocity);
    }
    size_t pos = 0;
    double previous = 0.0;
    const double damping = 0.993;
    for (size_t i = 0; i < out.size(); ++i) {
        const double current = line[pos];
        const double next = line[(pos + 1) % line.size()];
        // Interpolating by frac tunes the pitch between whole frames. Averaging with the previous
        // value acts as a two-point lowpass, and the 0.993 factor removes energy on every pass, so
        // high partials fade first.
        const double interp = current * (1.0 - frac) + next * frac;
        const double filtered = damping * 0.5 * (interp + previous);
        previous = interp;
        line[pos] = filtered;
        pos = (pos + 1) % length;
        // The output is the value read before this slot is overwritten.
        out[i] = static_cast<float>(velocity * current);
    }
    fade_edges(out, 0.0, 0.1);
    return out;
}

Mono square_lead(double frequency, double length, double velocity) {
    const double release = 0.12;
    Mono out = make(length + release * 5.0);
    Pulse osc_a, osc_b(0.3);
    Svf filter;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = time_of(i);
        // The vibrato depth ramps from 0 at 0.15 s up to 0.6% at 0.45 s.
        const double vibrato_depth = 0.006 * std::min(1.0, std::max(0.0, (t - 0.15) / 0.3));
        const double f = frequency * (1.0 + vibrato_depth * std::sin(two_pi * 5.5 * t));
        // The second pulse is detuned by 0.4% and starts at phase 0.3, giving a slow chorus-like
        // beating against the first.
        const double v = 0.6 * osc_a.next(f, 0.32) + 0.4 * osc_b.next(f * 1.004, 0.5);
        const double env = adsr(t, 0.008, 0.25, 0.75, length, release);
        // The cutoff follows the envelope, from 1800 Hz at silence up to 5300 Hz at full level and
        // velocity.
        const double cutoff = 1800.0 + 3500.0 * env * velocity;
        out[i] = static_cast<float>(velocity * env * filter.lowpass(v, cutoff, 0.9));
    }
    return out;
}

Mono fm_bell(double frequency, double length, double velocity) {
    // Inharmonic FM (ratio 3.5) gives a glassy, far-away bell.
    const double tail = 2.2;
    Mono out = make(length + tail);
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = time_of(i);
        // The index falls from 2.6 toward 0.4 with a 0.5 s constant. The 3.5× modulator places
        // sidebands off the harmonic series.
        const double index = 2.2 * std::exp(-t / 0.5) + 0.4;
        const double mod = std::sin(two_pi * frequency * 3.5 * t);
        const double v = std::sin(two_pi * frequency * t + index * mod) +
                         0.3 * std::sin(two_pi * frequency * 2.0 * t) * std::exp(-t / 0.8);
        const double env = adsr(t, 0.004, 1.4, 0.25, length, 0.6);
        out[i] = static_cast<float>(velocity * env * v);
    }
    fade_edges(out, 0.0, 0.05);
    return out;
}

Mono clav(double frequency, double length, double velocity) {
    // A short, funky pulse stab with a snapping filter.
    const double release = 0.04;
    Mono out = make(length + release * 5.0);
    Pulse osc;
    Svf filter;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = time_of(i);
        const double env = adsr(t, 0.002, 0.18, 0.3, length, release);
        // The cutoff snaps from 900 + 4200 × velocity Hz down toward 900 Hz with a 50 ms constant.
        // q = 2.0 gives a resonant peak that sweeps down with it.
        const double cutoff = 900.0 + 4200.0 * std::exp(-t / 0.05) * velocity;
        const double v = filter.lowpass(osc.next(frequency, 0.25), cutoff, 2.0);
        out[i] = static_cast<float>(velocity * env * v);
    }
    return out;
}

Mono round_bass(double frequency, double length, double velocity) {
    const double release = 0.08;
    Mono out = make(length + release * 5.0);
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = time_of(i);
        const double phase = two_pi * frequency * t;
        // The phase modulates itself with an index of 0.6 that fades over 0.15 s, giving a brief
        // edge to an otherwise pure sine.
        const double v = std::sin(phase + 0.6 * std::exp(-t / 0.15) * std::sin(phase));
        const double env = adsr(t, 0.006, 0.5, 0.65, length, release);
        // Dividing by tanh(1.4) restores a unit peak after the soft clip whenever v reaches ±1.
        out[i] = static_cast<float>(velocity * env * std::tanh(1.4 * v) / std::tanh(1.4));
    }
    return out;
}

Mono synth_bass(double frequency, double length, double velocity, double brightness) {
    const double release = 0.05;
    Mono out = make(length + release * 5.0);
    Saw saw;
    Svf filter;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = time_of(i);
        // A sine one octave below, inverted by the pi offset.
        const double sub = std::sin(two_pi * frequency * 0.5 * t + pi);
        const double env = adsr(t, 0.003, 0.3, 0.7, length, release);
        // brightness scales a 90 ms filter sweep. The 250 × env term keeps the filter a little
        // open while the note sustains.
        const double cutoff = 150.0 + brightness * 2200.0 * std::exp(-t / 0.09) + 250.0 * env;
        const double v = filter.lowpass(saw.next(frequency), cutoff, 1.1) + 0.5 * sub;
        out[i] = static_cast<float>(velocity * env * std::tanh(1.5 * v) * 0.8);
    }
    return out;
}

Mono saw_arp(double frequency, double length, double velocity, double cutoff) {
    const double release = 0.06;
    Mono out = make(length + release * 5.0);
    Saw a, b(0.5);
    Svf filter;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = time_of(i);
        const double env = adsr(t, 0.003, 0.12, 0.35, length, release);
        const double v = 0.5 * (a.next(frequency) + b.next(frequency * 1.006));
        // The filter opens to 2× cutoff at the onset and settles to 0.5× with a 60 ms constant.
        const double fc = cutoff * (0.5 + 1.5 * std::exp(-t / 0.06));
        out[i] = static_cast<float>(velocity * env * filter.lowpass(v, fc, 2.5));
    }
    return out;
}

// Five detuned saws spread across the stereo field. Both outputs are replaced with buffers of
// length plus 2.8 s.
void saw_pad(double frequency, double length, double velocity, double cutoff, Mono& left,
             Mono& right) {
    const double release = 0.7;
    left = make(length + release * 4.0);
    right = make(length + release * 4.0);
    // Detunes from -1.1% to +1.2% and distinct start phases keep the voices from locking together.
    // The widest detunes are panned fully left and right.
    static constexpr double detune[] = {-0.011, -0.004, 0.0, 0.005, 0.012};
    static constexpr double pans[] = {-1.0, 0.6, 0.0, -0.6, 1.0};
    Saw oscs[5] = {Saw(0.1), Saw(0.37), Saw(0.61), Saw(0.83), Saw(0.23)};
    Svf filter_l, filter_r;
    for (size_t i = 0; i < left.size(); ++i) {
        const double t = time_of(i);
        double l = 0.0, r = 0.0;
        for (int k = 0; k < 5; ++k) {
            const double v = oscs[k].next(frequency * (1.0 + detune[k]));
            l += v * (1.0 - pans[k]) * 0.5;
            r += v * (1.0 + pans[k]) * 0.5;
        }
        const double env = adsr(t, 0.35, 1.0, 0.85, length, release);
        // The cutoff breathes between 0.6 and 1.0 times cutoff at 0.3 Hz.
        const double fc = cutoff * (0.8 + 0.2 * std::sin(two_pi * 0.3 * t));
        left[i] = static_cast<float>(velocity * env * 0.3 * filter_l.lowpass(l, fc, 0.7));
        right[i] = static_cast<float>(velocity * env * 0.3 * filter_r.lowpass(r, fc, 0.7));
    }
}

Mono kick(double velocity) {
    Mono out = make(0.45);
    double phase = 0.0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = time_of(i);
        // The pitch drops from 158 Hz toward 48 Hz with a 35 ms constant. The phase is accumulated
        // so the sweep stays continuous.
        const double f = 48.0 + 110.0 * std::exp(-t / 0.035);
        phase += two_pi * f / sample_rate;
        const double body = std::sin(phase) * std::exp(-t / 0.18);
        const double click = std::exp(-t / 0.002) * std::sin(two_pi * 1800.0 * t) * 0.3;
        // tanh at a drive of 1.6 rounds the body and the click into a fuller thump that stays
        // within ±1.
        out[i] = static_cast<float>(velocity * std::tanh(1.6 * (body + click)));
    }
    fade_edges(out, 0.0, 0.05);
    return out;
}

Mono snare(double velocity, uint64_t seed) {
    Mono out = make(0.35);
    Rng rng(seed);
    Svf hp, bp;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = time_of(i);
        // Two drum-shell tones at 190 Hz and 330 Hz, decaying over 50 ms.
        const double tone = (std::sin(two_pi * 190.0 * t) + 0.5 * std::sin(two_pi * 330.0 * t)) *
                            std::exp(-t / 0.05);
        const double n = rng.bipolar();
        const double noise =
            (hp.highpass(n, 1200.0, 0.7) + 0.5 * bp.bandpass(n, 4500.0, 1.0)) * std::exp(-t / 0.11);
        out[i] = static_cast<float>(velocity * (0.5 * tone + 0.7 * noise));
    }
    fade_edges(out, 0.0, 0.05);
    return out;
}

Mono clap(double velocity, uint64_t seed) {
    Mono out = make(0.4);
    Rng rng(seed);
    Svf bp;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = time_of(i);
        // The tail envelope starts only at 22 ms. Before that, bursts at 0, 9 and 16 ms each
        // restart a 4 ms decay, and max keeps the louder one. For example, at 12 ms the burst at 9
        // ms gives exp(-0.75), about 0.47.
        double env = std::exp(-std::max(0.0, t - 0.022) / 0.09) * (t >= 0.022 ? 1.0 : 0.0);
        for (double burst : {0.0, 0.009, 0.016}) {
            if (t >= burst && t < 0.022) {
                env = std::max(env, std::exp(-(t - burst) / 0.004));
            }
        }
        out[i] = static_cast<float>(velocity * env * 1.8 * bp.bandpass(rng.bipolar(), 1300.0, 1.4));
    }
    fade_edges(out, 0.0, 0.05);
    return out;
}

Mono hihat(double velocity, double decay, uint64_t seed) {
    // Six detuned square partials and noise, high-passed: a metallic tick.
    Mono out = make(decay * 6.0 + 0.01);
    Rng rng(seed);
    static constexpr double partials[] = {205.3, 304.4, 369.6, 522.7, 540.0, 800.0};
    Svf hp, hp2;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = time_of(i);
        double metal = 0.0;
        for (double f : partials) {
            // The sign of each sine makes a square wave at 1.7 times the listed partial.
            metal += std::sin(two_pi * f * 1.7 * t) > 0.0 ? 1.0 : -1.0;
        }
        const double v = 0.5 * metal / 6.0 + 0.6 * rng.bipolar();
        // Two 7 kHz highpasses in series give a steeper slope than one.
        const double filtered = hp2.highpass(hp.highpass(v, 7000.0, 0.8), 7000.0, 0.8);
        const double env = std::min(1.0, t / 0.0008) * std::exp(-t / decay);
        out[i] = static_cast<float>(velocity * env * filtered);
    }
    // The fade-out is no longer than decay, so very short ticks are not faded away entirely.
    fade_edges(out, 0.0, std::min(0.05, decay));
    return out;
}

Mono shaker(double velocity, uint64_t seed) {
    Mono out = make(0.14);
    Rng rng(seed);
    Svf bp;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = time_of(i);
        // Rises over 12 ms and decays with a 35 ms constant, a brushed onset rather than a hard
        // hit.
        const double env = std::min(1.0, t / 0.012) * std::exp(-t / 0.035);
        out[i] = static_cast<float>(velocity * env * bp.bandpass(rng.bipolar(), 6500.0, 1.2));
    }
    fade_edges(out, 0.0, 0.02);
    return out;
}

Mono woodblock(double velocity, double pitch) {
    // Two modes of a hollow block of hard wood.
    Mono out = make(0.2);
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = time_of(i);
        // The second mode, at 2.7×, dies more than twice as fast as the first.
        const double v = std::sin(two_pi * pitch * t) * std::exp(-t / 0.035) +
                         0.4 * std::sin(two_pi * pitch * 2.7 * t) * std::exp(-t / 0.015);
        out[i] = static_cast<float>(velocity * std::min(1.0, t / 0.0005) * v);
    }
    fade_edges(out, 0.0, 0.03);
    return out;
}

Mono crash(double velocity, uint64_t seed) {
    Mono out = make(2.5);
    Rng rng(seed);
    Svf hp, bp;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = time_of(i);
        const double n = rng.bipolar();
        // A highpass above 4 kHz plus a narrower band at 9 kHz, from the same noise sample.
        const double v = hp.highpass(n, 4000.0, 0.7) + 0.4 * bp.bandpass(n, 9000.0, 2.0);
        out[i] = static_cast<float>(velocity * std::min(1.0, t / 0.002) * std::exp(-t / 0.6) * v);
    }
    fade_edges(out, 0.0, 0.3);
    return out;
}

Mono riser(double length, uint64_t seed) {
    // Filtered noise sweeping up into the next section.
    Mono out = make(length);
    Rng rng(seed);
    Svf bp;
    for (size_t i = 0; i < out.size(); ++i) {
        const double x = time_of(i) / length;
        // The centre sweeps exponentially from 400 Hz to 12 kHz (400 × 30) as x goes from 0 to 1,
        // while the level rises as x².
        const double fc = 400.0 * std::pow(30.0, x);
        out[i] = static_cast<float>(x * x * bp.bandpass(rng.bipolar(), fc, 3.0));
    }
    fade_edges(out, 0.02, 0.01);
    return out;
}

} // namespace soundgen
