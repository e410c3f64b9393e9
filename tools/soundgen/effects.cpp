/*
 * Builds the game's sound effects as Audio clips: five seamless loops and several one-shots. Each
 * loop takes seeded noise from noise_table and bursts, then runs a per-frame lambda through
 * circular, so its filters start in the state the end of the loop left them. Every rate of
 * modulation or pitch in a loop completes a whole number of cycles in the loop's length, so the
 * waveform repeats. One-shots are built sample by sample into a buffer, get edge fades, and are
 * sometimes delayed by with_lead_in. They are then scaled by mono or normalize_peak. Fixed seeds
 * make every render identical.
 */
#include "effects.h"

#include "voice.h"

#include <algorithm>

namespace soundgen {

namespace {

// Produces one bipolar sample per frame from a seeded Rng. Loops index it by frame, so both passes
// of circular see the same noise and the noise repeats exactly with the loop.
std::vector<float> noise_table(size_t frames, uint64_t seed) {
    Rng rng(seed);
    std::vector<float> table(frames);
    for (float& v : table) {
        v = static_cast<float>(rng.bipolar());
    }
    return table;
}

// Short decaying noise bursts scattered over a loop (wrapping at its end): the tearing of
// wood fibres, grains of grit, sparks.
std::vector<float> bursts(size_t frames, double per_second, double decay, double min_level,
                          uint64_t seed) {
    Rng rng(seed);
    std::vector<float> out(frames, 0.0f);
    // The expected number of bursts in the loop, truncated. For example, 45 per second over a 4 s
    // loop (176400 frames) gives 180 bursts.
    const size_t count =
        static_cast<size_t>(per_second * static_cast<double>(frames) / sample_rate);
    // Each burst lasts six nominal decay constants; a decay of 0.004 s gives seconds(0.024) = 1058
    // frames. Because d ranges from 0.5 to 1.5 times decay, the envelope has fallen to somewhere
    // between exp(-12) and exp(-4) of its start level when the burst is cut.
    const size_t span = seconds(decay * 6.0);
    for (size_t n = 0; n < count; ++n) {
        const size_t start = static_cast<size_t>(rng.uniform() * static_cast<double>(frames));
        const double level = rng.range(min_level, 1.0);
        const double d = decay * rng.range(0.5, 1.5);
        for (size_t i = 0; i < span; ++i) {
            const double t = static_cast<double>(i) / sample_rate;
            // The modulo wraps a burst that starts near the end back to the beginning of the loop,
            // and overlapping bursts add. The noise draws here interleave with the start, level
            // and decay draws, so changing span shifts every later burst.
            out[(start + i) % frames] +=
                static_cast<float>(level * std::exp(-t / d) * rng.bipolar());
        }
    }
    return out;
}

// A few milliseconds of silence before a sudden onset keep the encoder's pre-echo after
// the first sample, so the sound still starts from silence.
std::vector<float> with_lead_in(const std::vector<float>& samples) {
    // seconds(0.006) is 265 zero frames at 44100 Hz. The result is longer than the input by
    // exactly that many frames.
    std::vector<float> out(seconds(0.006), 0.0f);
    out.insert(out.end(), samples.begin(), samples.end());
    return out;
}

// Takes the samples by value, so it can scale them in place and move them into a one-channel
// Audio.
Audio mono(std::vector<float> samples, double peak) {
    normalize_peak(samples, peak);
    return Audio{1, std::move(samples)};
}

double sine(double frequency, double t, double phase = 0.0) {
    return std::sin(two_pi * frequency * t + phase);
}

// Loops sit under the music and under each other in the mix, which adds without
// scaling, so they stay below the one-shots.
constexpr double one_shot_peak = 0.7; // about -3 dBFS

} // namespace

// A 100 Hz motor hum made of eight phase-offset harmonics, soft-clipped and lowpassed, laid over a
// noise rumble, bearing hiss, a 1812 Hz tone and fan whine. A 24 Hz once-per-turn beat modulates
// the level.
Audio motor_loop() {
    // Three seconds: every frequency below is a multiple of 1/3 Hz, so the hum repeats.
    const size_t frames = seconds(3.0);
    const std::vector<float> noise = noise_table(frames, 101);
    Svf rumble, bearing, whine, hum_filter;
    auto out = circular(frames, [&](size_t i) {
        const double t = static_cast<double>(i) / sample_rate;
        const double wobble = 1.0 + 0.08 * sine(1.0 / 3.0, t) + 0.04 * sine(1.0, t, 1.0);
        const double turn = 1.0 + 0.12 * sine(24.0, t);  // the rotor's once-per-turn beat
        const double drift = 0.015 * sine(2.0 / 3.0, t); // slight wandering of pitch
        static constexpr double harmonics[] = {1.0, 0.7, 0.4, 0.3, 0.16, 0.12, 0.07, 0.05};
        double hum = 0.0;
        for (int k = 0; k < 8; ++k) {
            // drift sits inside the bracket, so harmonic k receives k times the phase wobble, as a
            // frequency-modulated tone would. The 0.7 * k term offsets each harmonic's starting
            // phase.
            hum += harmonics[k] * std::sin((k + 1) * (two_pi * 100.0 * t + drift) + 0.7 * k);
        }
        // tanh at a gain of 0.6 rounds the summed harmonics, and the 2500 Hz lowpass tames the
        // clipped edges before the slow wobble and the turning beat modulate the level.
        hum = hum_filter.lowpass(std::tanh(0.6 * hum), 2500.0, 0.7) * wobble * turn;
        const double n = noise[i];
        const double low = rumble.lowpass(n, 90.0, 0.7) * 1.2 * turn;
        const double hiss = bearing.bandpass(n, 3200.0, 1.5) * 0.12 * (1.0 + 0.5 * sine(24.0, t));
        const double tone = 0.05 * sine(1812.0, t) * (1.0 + 0.3 * sine(1.0 / 3.0, t));
        const double fan = whine.bandpass(n, 700.0, 3.0) * 0.15;
        return 0.5 * hum + low + hiss + tone + fan;
    });
    // decibels(-10.0) is about 0.316, which keeps the loop well under the one-shots' peak of 0.7.
    return mono(std::move(out), decibels(-10.0));
}

Audio cutting_loop() {
    // Four seconds; the wood turns 16.75 times a second (67 turns per loop).
    const size_t frames = seconds(4.0);
    const std::vector<float> noise = noise_table(frames, 202);
    // The tears are 45 per second with a 4 ms decay and levels from 0.2 to 1. The chips are 9 per
    // second with a 12 ms decay and levels from 0.4 to 1. Their separate seeds keep them
    // uncorrelated with the scrape noise.
    const std::vector<float> tears = bursts(frames, 45.0, 0.004, 0.2, 203);
    const std::vector<float> chips = bursts(frames, 9.0, 0.012, 0.4, 204);
    // Four body modes of the wood. They are tuned once before the loop, and then the same
    // excitation drives all four in parallel and their outputs are summed.
    Resonator body[4];
    body[0].tune(650.0, 220.0);
    body[1].tune(1350.0, 300.0);
    body[2].tune(2300.0, 420.0);
    body[3].tune(3600.0, 600.0);
    Svf hiss, thump, squeal;
    auto out = circular(frames, [&](size_t i) {
        const double t = static_cast<double>(i) / sample_rate;
        // Keeps only the positive half of the 16.75 Hz sine and squares it, so grain pulses from 0
        // to 1 once per turn and stays at zero for the other half turn.
        const double grain = std::pow(std::max(0.0, sine(16.75, t)), 2.0); // grain passing the edge
        const double pressure = 0.8 + 0.15 * sine(0.5, t) + 0.08 * sine(1.25, t, 2.0);
        const double scrape = noise[i] * (0.45 + 0.55 * grain) * pressure;
        const double excite = scrape + 1.6 * tears[i] + 1.2 * chips[i];
        double wood = 0.0;
        for (Resonator& r : body) {
            wood += r.next(excite);
        }
        const double air = hiss.highpass(noise[i], 5000.0, 0.7) * 0.25 * pressure;
        // knock filters the same excitation as the body modes, so the tears and chips also thump
        // in the low end.
        const double knock = thump.lowpass(excite, 160.0, 0.9) * 1.5 * (0.5 + grain);
        const double edge = squeal.bandpass(noise[i], 4300.0, 5.0) * 0.2 * pressure;
        return 0.6 * wood + air + knock + edge;
    });
    return mono(std::move(out), decibels(-7.0));
}

Audio sanding_loop() {
    const size_t frames = seconds(4.0);
    const std::vector<float> noise = noise_table(frames, 303);
    // The grit is dense and very short: 320 bursts per second, each with a 1.5 ms decay.
    const std::vector<float> grit = bursts(frames, 320.0, 0.0015, 0.1, 304);
    Svf low_cut, top, grit_filter, band;
    auto out = circular(frames, [&](size_t i) {
        const double t = static_cast<double>(i) / sample_rate;
        // The paper moves to and fro along the piece; the wood's turning rubs through it.
        const double stroke = 0.72 + 0.28 * sine(1.0, t) + 0.06 * sine(0.25, t, 1.0);
        const double turn = 0.9 + 0.1 * sine(16.75, t);
        const double rub = low_cut.highpass(noise[i], 700.0, 0.6);
        // The cutoff follows the stroke. stroke ranges from 0.38 to 1.06 (0.72 ± 0.28 ± 0.06), so
        // the lowpass sweeps from about 5210 Hz to 8270 Hz.
        const double shaped = top.lowpass(rub, 3500.0 + 4500.0 * stroke, 0.6);
        const double body = band.bandpass(noise[i], 1800.0, 1.0) * 0.5;
        const double grains = grit_filter.highpass(grit[i], 2500.0, 0.8) * 0.9;
        // grains is multiplied by stroke both inside and outside the bracket, so the grit level
        // follows the square of the stroke.
        return (shaped + body + grains * stroke) * stroke * turn;
    });
    return mono(std::move(out), decibels(-7.0));
}

Audio lightsaber_always_loop() {
    // Three seconds: the two hum oscillators beat once a second.
    const size_t frames = seconds(3.0);
    const std::vector<float> noise = noise_table(frames, 404);
    Svf buzz, tone;
    auto out = circular(frames, [&](size_t i) {
        const double t = static_cast<double>(i) / sample_rate;
        const double swing = 0.02 * sine(1.0 / 3.0, t);
        double hum = 0.0;
        // Two 12-harmonic series at 90 Hz and 91 Hz beat once a second, with harmonic amplitudes
        // falling as k^-1.3. The second series is 0.6 as loud, has its own phase offsets and gets
        // half the swing.
        for (int k = 1; k <= 12; ++k) {
            const double a = 1.0 / std::pow(k, 1.3);
            hum += a * std::sin(k * (two_pi * 90.0 * t + swing) + 0.9 * k);
            hum += 0.6 * a * std::sin(k * (two_pi * 91.0 * t + 0.5 * swing) + 2.1 * k);
        }
        const double swell = 1.0 + 0.12 * sine(1.0 / 3.0, t, 0.5) + 0.05 * sine(4.0 / 3.0, t);
        const double body = tone.lowpass(hum, 1400.0, 0.8);
        const double fizz =
            buzz.bandpass(noise[i], 2200.0, 2.0) * 0.15 * (1.0 + 0.6 * sine(90.0, t));
        // The hum is lowpassed at 1400 Hz before tanh, so the soft clip puts back some upper
        // harmonics of its own. The fizz is added after the clip.
        return (std::tanh(0.7 * body) + fizz) * swell;
    });
    return mono(std::move(out), decibels(-12.0));
}

Audio lightsaber_hit_loop() {
    // Two seconds of blade burning into turning wood: a driven, distorted hum, crackling
    // sparks and the hiss of scorching.
    const size_t frames = seconds(2.0);
    const std::vector<float> noise = noise_table(frames, 505);
    const std::vector<float> sparks = bursts(frames, 180.0, 0.0012, 0.2, 506);
    const std::vector<float> pops = bursts(frames, 14.0, 0.006, 0.5, 507);
    Svf hiss, spark_filter, pop_filter, body;
    auto out = circular(frames, [&](size_t i) {
        const double t = static_cast<double>(i) / sample_rate;
        const double turn = 0.75 + 0.25 * sine(16.5, t);
        double hum = 0.0;
        for (int k = 1; k <= 8; ++k) {
            // A 120 Hz sawtooth-like series with 1/k amplitudes and eight terms. The 2.5 Hz phase
            // wobble is added equally to every harmonic rather than scaled by k.
            hum += std::sin(k * two_pi * 120.0 * t + 0.3 * sine(2.5, t) + 1.3 * k) / k;
        }
        // A drive of 3.5 into tanh pushes the resonant-lowpassed hum close to a square wave.
        // Because turn scales the drive, the distortion pulses with the wood's rotation.
        const double growl = std::tanh(3.5 * body.lowpass(hum, 2500.0, 1.5) * turn);
        const double burn = hiss.bandpass(noise[i], 5200.0, 1.2) * 0.6 * turn;
        const double crackle = spark_filter.highpass(sparks[i], 3000.0, 0.8) * 1.4;
        const double snap = pop_filter.bandpass(pops[i], 1200.0, 1.5) * 1.5;
        return 0.45 * growl + burn + crackle + snap;
    });
    return mono(std::move(out), decibels(-6.0));
}

// A one-shot in two layers: a dying band-passed hiss with random crackles, then four bounces of a
// struck steel bar landing at falling levels.
Audio overheated_sound() {
    const size_t frames = seconds(2.0);
    std::vector<float> out(frames, 0.0f);
    Rng rng(606);
    Svf sizzle;
    // The hiss of a scorching-hot blade, dying away.
    for (size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / sample_rate;
        // The hiss's centre falls from 6600 Hz at t = 0 toward 2600 Hz, with the same 0.35 s
        // constant as its level.
        const double fc = 2600.0 + 4000.0 * std::exp(-t / 0.35);
        const double env = std::min(1.0, t / 0.01) * std::exp(-t / 0.35);
        // About 0.4% of frames get a spike of up to ±4. A second random number is drawn only on
        // those frames, so each crackle shifts the Rng sequence for all later samples, including
        // the bounces.
        const double crackle = rng.uniform() < 0.004 ? rng.bipolar() * 4.0 : 0.0;
        out[i] += static_cast<float>(0.5 * env * sizzle.bandpass(rng.bipolar() + crackle, fc, 2.0));
    }
    // The flung tool hits the floor and bounces: modes of a steel bar.
    static constexpr double ratios[] = {1.0, 2.76, 5.40, 8.93};
    // The mode decays shorten as frequency rises: 0.5 s for the 610 Hz mode down to 0.07 s for the
    // mode near 5447 Hz (610 × 8.93).
    static constexpr double decays[] = {0.5, 0.28, 0.14, 0.07};
    struct Bounce {
        double at, level;
    };
    for (Bounce b :
         {Bounce{0.28, 1.0}, Bounce{0.62, 0.5}, Bounce{0.84, 0.28}, Bounce{0.98, 0.15}}) {
        const size_t start = seconds(b.at);
        // Each bounce rings until the end of the 2 s buffer. A bounce at 0.98 s therefore gets
        // 1.02 s, and the 0.3 s fade-out softens the cut.
        for (size_t i = 0; start + i < frames; ++i) {
            const double t = static_cast<double>(i) / sample_rate;
            double v = 0.0;
            for (int k = 0; k < 4; ++k) {
                // Mode k is divided by 1 + 0.5k and starts at a phase of k radians.
                v += std::exp(-t / decays[k]) * sine(610.0 * ratios[k], t, k) / (1.0 + 0.5 * k);
            }
            // A 3 ms noise strike marks the moment of impact of each bounce.
            const double strike = std::exp(-t / 0.003) * rng.bipolar();
            out[start + i] += static_cast<float>(b.level * 0.6 * (v + strike));
        }
    }
    fade_edges(out, 0.002, 0.3);
    return mono(std::move(out), one_shot_peak);
}

Audio explosion_sound() {
    const size_t frames = seconds(3.2);
    Audio out{2, std::vector<float>(frames * 2, 0.0f)};
    Rng rng(707);
    Svf rumble[2], crack[2];
    double phase = 0.0;
    for (size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / sample_rate;
        // The thump: a falling sine, driven into saturation.
        const double f = 28.0 + 50.0 * std::exp(-t / 0.25);
        phase += two_pi * f / sample_rate;
        const double boom = std::tanh(2.5 * std::sin(phase) * std::exp(-t / 0.4));
        const double cutoff = 150.0 + 2400.0 * std::exp(-t / 0.15);
        const double roll = std::min(1.0, t / 0.004) * std::exp(-t / 0.9);
        for (int side = 0; side < 2; ++side) {
            // Each side draws its own noise, so the rumble and crack decorrelate between left and
            // right, while boom is shared and stays centred.
            const double n = rng.bipolar();
            const double body = rumble[side].lowpass(n, cutoff, 0.8) * roll * 3.0;
            const double snap = crack[side].highpass(n, 1500.0, 0.7) * std::exp(-t / 0.03);
            out.samples[2 * i + side] = static_cast<float>(0.8 * boom + body + snap);
        }
    }
    // Splinters and chunks of the piece landing around the room.
    for (int n = 0; n < 26; ++n) {
        // uniform^1.6 clusters the landings toward 0.35 s, within a range of 0.35 s to 2.35 s. A
        // landing at 2.35 s is scaled by exp(-2/1.2), which is about 0.19.
        const double at = 0.35 + 2.0 * std::pow(rng.uniform(), 1.6);
        const double pitch = rng.range(350.0, 1100.0);
        const double level = 0.35 * rng.range(0.3, 1.0) * std::exp(-(at - 0.35) / 1.2);
        const double pan = rng.bipolar();
        const size_t start = seconds(at);
        // Each chunk rings for at most 0.12 s and stops at the end of the buffer.
        for (size_t i = 0; i < seconds(0.12) && start + i < frames; ++i) {
            const double t = static_cast<double>(i) / sample_rate;
            const double v = level * (sine(pitch, t) * std::exp(-t / 0.025) +
                                      0.5 * sine(pitch * 2.3, t) * std::exp(-t / 0.01));
            // A linear pan: pan = -1 sends everything left, and pan = 0 gives each side half.
            out.samples[2 * (start + i)] += static_cast<float>(v * (1.0 - pan) * 0.5);
            out.samples[2 * (start + i) + 1] += static_cast<float>(v * (1.0 + pan) * 0.5);
        }
    }
    // Normalizing to 1.0 first fixes how hard the tanh drive of 1.8 bites, whatever the size of
    // the raw sum.
    normalize_peak(out, 1.0);
    // Splits the channels out so the mono helpers fade_edges and with_lead_in can run on each
    // side. The fade comes before the drive, and the lead-in comes after it.
    std::vector<float> channels[2];
    for (int side = 0; side < 2; ++side) {
        std::vector<float>& channel = channels[side];
        channel.resize(frames);
        for (size_t i = 0; i < frames; ++i) {
            channel[i] = out.samples[2 * i + side];
        }
        fade_edges(channel, 0.002, 0.6);
        for (float& s : channel) {
            s = static_cast<float>(std::tanh(1.8 * s)); // driven: a fuller, meatier blast
        }
        channel = with_lead_in(channel);
    }
    // Re-interleaves the two channels. Both grew by the same 265-frame lead-in, so their sizes
    // match.
    out.samples.assign(channels[0].size() * 2, 0.0f);
    for (size_t i = 0; i < channels[0].size(); ++i) {
        out.samples[2 * i] = channels[0][i];
        out.samples[2 * i + 1] = channels[1][i];
    }
    normalize_peak(out, one_shot_peak);
    return out;
}

Audio buy_sound() {
    const size_t frames = seconds(1.1);
    std::vector<float> out(frames, 0.0f);
    Rng rng(808);
    Svf click_filter, drawer_filter;
    // The key and the drawer: a click and a short mechanical rattle.
    for (size_t i = 0; i < seconds(0.12); ++i) {
        const double t = static_cast<double>(i) / sample_rate;
        const double click =
            click_filter.bandpass(rng.bipolar(), 2500.0, 2.0) * std::exp(-t / 0.004);
        const double rattle = drawer_filter.bandpass(rng.bipolar(), 900.0, 1.5) *
                              std::exp(-t / 0.035) * (0.6 + 0.4 * sine(55.0, t));
        out[i] += static_cast<float>(1.2 * click + 0.8 * rattle);
    }
    // The bell: two bright strikes.
    static constexpr double ratios[] = {1.0, 2.32, 4.25, 6.63};
    // Four inharmonic partials, each quieter and shorter-lived than the one below it.
    static constexpr double amps[] = {1.0, 0.5, 0.25, 0.12};
    static constexpr double decays[] = {0.45, 0.25, 0.12, 0.06};
    struct Strike {
        double at, pitch, level;
    };
    for (Strike s : {Strike{0.07, 1975.5, 0.8}, Strike{0.15, 2637.0, 1.0}}) {
        const size_t start = seconds(s.at);
        for (size_t i = 0; start + i < frames; ++i) {
            const double t = static_cast<double>(i) / sample_rate;
            double v = 0.0;
            for (int k = 0; k < 4; ++k) {
                v += amps[k] * std::exp(-t / decays[k]) * sine(s.pitch * ratios[k], t);
            }
            // A 1 ms linear ramp keeps each strike's onset from clicking. Each strike rings until
            // the end of the buffer.
            out[start + i] += static_cast<float>(s.level * 0.5 * std::min(1.0, t / 0.001) * v);
        }
    }
    fade_edges(out, 0.002, 0.25);
    // The lead-in is added after the fade, so the silent gap comes before the faded start.
    return mono(with_lead_in(out), one_shot_peak);
}

Audio coin_sound() {
    // B5 then E6, short and bright; the tail has died before the next coin starts.
    const size_t frames = seconds(0.15);
    std::vector<float> out(frames, 0.0f);
    struct Ding {
        double at, pitch, decay;
    };
    for (Ding d : {Ding{0.0, 987.77, 0.035}, Ding{0.045, 1318.51, 0.04}}) {
        // Each ding starts at its own frame, and t subtracts d.at so its envelope and phase begin
        // at zero. The first ding runs the full 0.15 s, and the second runs 0.105 s.
        for (size_t i = seconds(d.at); i < frames; ++i) {
            const double t = static_cast<double>(i) / sample_rate - d.at;
            const double env = std::min(1.0, t / 0.001) * std::exp(-t / d.decay);
            const double f = d.pitch;
            const double v = sine(f, t) + 0.35 * sine(2.0 * f, t) + 0.15 * sine(3.0 * f, t) +
                             0.1 * sine(4.1 * f, t) * std::exp(-t / 0.01);
            out[i] += static_cast<float>(env * v);
        }
    }
    fade_edges(out, 0.0005, 0.03);
    return mono(std::move(out), one_shot_peak);
}

Audio heat_warning_sound() {
    // Two short, square-ish beeps a fifth apart going down: the blade is getting hot.
    const size_t frames = seconds(0.32);
    std::vector<float> out(frames, 0.0f);
    struct Beep {
        double at, pitch;
    };
    for (Beep b : {Beep{0.0, 1760.0}, Beep{0.16, 1174.66}}) {
        // Each beep covers the frames from seconds(at) to seconds(at + 0.12) and is also bounded
        // by the buffer. 0.16 + 0.12 = 0.28 s fits inside the 0.32 s buffer.
        for (size_t i = seconds(b.at); i < frames && i < seconds(b.at + 0.12); ++i) {
            const double t = static_cast<double>(i) / sample_rate - b.at;
            // A 4 ms attack, and a 20 ms ramp that reaches zero at t = 0.12. For example, at t =
            // 0.11 the ramp is 0.5.
            const double env = std::min(1.0, t / 0.004) * std::min(1.0, (0.12 - t) / 0.02);
            const double f = b.pitch;
            // Only odd harmonics with falling weights, which gives the square-ish timbre.
            const double v = sine(f, t) + 0.3 * sine(3.0 * f, t) + 0.12 * sine(5.0 * f, t);
            out[i] += static_cast<float>(env * v);
        }
    }
    fade_edges(out, 0.0005, 0.02);
    return mono(std::move(out), one_shot_peak);
}

Audio awwyeah_sound() {
    // Keys: time, pitch, F1, F2, F3, voicing, breath.
    const std::vector<VoiceKey> keys = {
        {0.00, 140, 620, 950, 2500, 0.0, 0.1},  // a breath in
        {0.04, 150, 640, 950, 2500, 1.0, 0.1},  // "aw"
        {0.18, 178, 600, 900, 2450, 1.0, 0.08}, // rising with delight
        {0.42, 128, 560, 860, 2400, 0.9, 0.1},  // "-ww" falling away
        {0.50, 120, 420, 800, 2300, 0.4, 0.1},
        {0.54, 185, 280, 2150, 2900, 0.7, 0.05}, // "y"
        {0.62, 195, 480, 1900, 2650, 1.0, 0.05}, // "ye-"
        {0.78, 170, 680, 1700, 2550, 1.0, 0.07}, // "-ah"
        {0.98, 118, 620, 1350, 2450, 0.7, 0.15},
        {1.10, 100, 600, 1300, 2400, 0.0, 0.2}, // breathed out
    };
    // 1.15 s is passed to speak with the keys: 50 ms past the last key's time.
    std::vector<float> out = speak(keys, 1.15, 909);
    fade_edges(out, 0.01, 0.12);
    return mono(std::move(out), one_shot_peak);
}

Audio hayjoo_sound() {
    const std::vector<VoiceKey> keys = {
        {0.00, 190, 480, 1900, 2600, 0.0, 0.9}, // "h"
        {0.06, 195, 470, 1950, 2600, 0.3, 0.6},
        {0.10, 205, 460, 2000, 2650, 1.0, 0.1}, // "ey"
        {0.26, 235, 330, 2250, 2900, 1.0, 0.05},
        {0.34, 230, 270, 2300, 3000, 0.6, 0.05}, // into "y"
        {0.40, 250, 280, 2250, 2950, 0.9, 0.05},
        {0.50, 245, 330, 950, 2400, 1.0, 0.05}, // "ou"
        {0.72, 205, 320, 850, 2350, 1.0, 0.06},
        {0.88, 150, 330, 820, 2300, 0.6, 0.12},
        {0.95, 130, 340, 800, 2300, 0.0, 0.15},
    };
    // Two voices cheer together, the second a little higher and a touch late.
    std::vector<float> out = speak(keys, 1.0, 1010);
    // The second voice is shifted 15 ms later and moved up: pitch × 1.19 and formants × 1.1 to
    // 1.12.
    std::vector<VoiceKey> second = keys;
    for (VoiceKey& k : second) {
        k.time += 0.015;
        k.pitch *= 1.19;
        k.f1 *= 1.1;
        k.f2 *= 1.12;
        k.f3 *= 1.1;
    }
    // Gives the second voice a key at time 0, ahead of its delayed first key. This key has voicing
    // and breath both zero and copies the shifted first key's pitch and formants.
    second.insert(second.begin(), VoiceKey{0.0, second.front().pitch, second.front().f1,
                                           second.front().f2, second.front().f3, 0.0, 0.0});
    const std::vector<float> other = speak(second, 1.0, 1011);
    // The voices are normalized separately, so the second peaks at 0.6 of the first whatever their
    // raw levels. mono then normalizes the sum again.
    normalize_peak(out, 1.0);
    std::vector<float> other_scaled = other;
    normalize_peak(other_scaled, 0.6);
    for (size_t i = 0; i < out.size(); ++i) {
        out[i] += other_scaled[i];
    }
    fade_edges(out, 0.005, 0.08);
    return mono(std::move(out), one_shot_peak);
}

} // namespace soundgen
