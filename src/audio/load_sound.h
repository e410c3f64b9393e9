#pragma once

#include "audio/mixer.h"

#include <cstdint>

// The longest sound load_sound takes: ten minutes of stereo at the mixer's rate (about 100 MB
// decoded). A few kilobytes of Ogg Vorbis can hold that much silence, so without a limit a
// damaged asset could ask for all the memory there is.
constexpr uint32_t longest_sound_samples = 10u * 60u * uint32_t(mixer_rate) * 2u;

// Decodes the whole Ogg Vorbis asset `name` from the pack into `sound` and prints what it
// found. Raises "Not a vorbis file <name>" for anything else, "Sound too long (more than 10
// minutes of stereo): <name>" past longest_sound_samples, and the pack's own errors; the
// sound is left as it was. Runs without the audio lock: the sound must not be playing while
// it is filled.
void load_sound(Sound& sound, const char* name);
