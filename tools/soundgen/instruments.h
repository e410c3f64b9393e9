#pragma once

// The band: each voice renders one note as mono samples (a few render stereo). Lengths
// are in seconds; the returned buffer includes the note's release tail.

#include "dsp.h"

#include <vector>

namespace soundgen {

using Mono = std::vector<float>;

// Melodic voices.
Mono electric_piano(double frequency, double length, double velocity);
Mono vibraphone(double frequency, double length, double velocity);
Mono marimba(double frequency, double velocity);
Mono plucked_string(double frequency, double velocity, uint64_t seed);
Mono square_lead(double frequency, double length, double velocity);
Mono fm_bell(double frequency, double length, double velocity);
Mono clav(double frequency, double length, double velocity);
Mono round_bass(double frequency, double length, double velocity);
Mono synth_bass(double frequency, double length, double velocity, double brightness);
Mono saw_arp(double frequency, double length, double velocity, double cutoff);
// A wide pad of detuned saws: left and right differ.
void saw_pad(double frequency, double length, double velocity, double cutoff, Mono& left,
             Mono& right);

// Drums and percussion.
Mono kick(double velocity);
Mono snare(double velocity, uint64_t seed);
Mono clap(double velocity, uint64_t seed);
Mono hihat(double velocity, double decay, uint64_t seed);
Mono shaker(double velocity, uint64_t seed);
Mono woodblock(double velocity, double pitch);
Mono crash(double velocity, uint64_t seed);
Mono riser(double length, uint64_t seed);

} // namespace soundgen
