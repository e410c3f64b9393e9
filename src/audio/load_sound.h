#pragma once

#include "audio/mixer.h"

// Decodes the whole Ogg Vorbis asset `name` from the pack into `sound` and prints what it
// found. Raises "Not a vorbis file <name>" for anything else, and the pack's own errors.
// Runs without the audio lock: the sound must not be playing while it is filled.
void load_sound(Sound& sound, const char* name);
