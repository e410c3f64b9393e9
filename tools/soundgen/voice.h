#pragma once

// A small formant voice: a glottal pulse train and breath noise through a cascade of
// vocal-tract resonances, steered by key frames.

#include "dsp.h"

#include <vector>

namespace soundgen {

struct VoiceKey {
    double time;       // seconds
    double pitch;      // glottal frequency, Hz
    double f1, f2, f3; // formant centres, Hz
    double voicing;    // 0..1, strength of the glottal pulses
    double breath;     // 0..1, strength of the breath noise
};

// Renders the keys (linear between them) into `length` seconds of mono sound.
std::vector<float> speak(const std::vector<VoiceKey>& keys, double length, uint64_t seed);

} // namespace soundgen
