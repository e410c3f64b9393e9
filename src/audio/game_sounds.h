#pragma once

#include "audio/mixer.h"

// The sounds loaded at start-up, kept for the whole run.
extern Sound motor_sound;             // "motor.ogg"
extern Sound cutting_sound;           // "cutting.ogg"
extern Sound lightsaber_hit_sound;    // "lightsaberhit.ogg"
extern Sound lightsaber_always_sound; // "lightsaberalways.ogg"
extern Sound sanding_sound;           // "sanding.ogg"

// A sound decoded the first time it is played, exactly once in the run.
struct LazySound {
    const char* file;
    Sound sound;
    bool loaded = false;
};

extern LazySound overheated_sound;   // "overheated.ogg"
extern LazySound heat_warning_sound; // "heatwarning.ogg"
extern LazySound coin_sound;         // "coin.ogg"
extern LazySound explosion_sound;    // "explosion.ogg"
extern LazySound buy_sound;          // "buy.ogg"
extern LazySound awwyeah_sound;      // "awwyeah.ogg"
extern LazySound hayjoo_sound;       // "hayjoo.ogg"

// What the mixer core needs from the game above it. The game installs these once at
// start-up; a hook left null does nothing.
struct SoundHooks {
    // Decodes a sound from the pack by name. Without it a lazy sound stays empty, and an
    // empty sound ends the moment it is played.
    void (*load_sound)(Sound& sound, const char* name) = nullptr;
};
extern SoundHooks sound_hooks;

// The sound, decoded on its first use.
const Sound& lazy_sound(LazySound& lazy);
