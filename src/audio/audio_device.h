#pragma once

#include <SDL.h>

// The SDL audio device the mixer plays through.
struct AudioDeviceState {
    SDL_AudioDeviceID device = 0;      // 0: no device open
    bool owns_audio_subsystem = false; // SDL audio was brought up here
};

extern AudioDeviceState audio_device;

// Opens the audio device (44100 Hz, signed 16-bit little-endian stereo, 4410-frame
// buffers) paused, and gives the mixer the device's lock around every change to the
// playing sounds and the music. Prints "init_sound()" and the
// granted rate. When no device opens it prints "WARNING: Unable to open audio: ..." and
// returns: the game runs on without sound.
void init_sound();

// Starts the callback, once the start-up sounds are loaded.
void unpause_audio();

// Closes the device (waiting for a running callback to finish) and removes its lock.
// Runs by itself at exit, before the playing sounds and the music are destroyed.
void close_sound();
