#include "audio/audio_device.h"

#include "audio/game_sounds.h"
#include "audio/mixer.h"
#include "audio/music.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

AudioDeviceState audio_device;

namespace {
constexpr Uint16 buffer_frames = 4410; // 0.1 s

void lock_device() {
    SDL_LockAudioDevice(audio_device.device);
}

void unlock_device() {
    SDL_UnlockAudioDevice(audio_device.device);
}

// Runs on SDL's audio thread; SDL holds the device lock around it.
void audio_callback(void*, Uint8* stream, int length) {
    mix_audio(reinterpret_cast<int16_t*>(stream), static_cast<uint32_t>(length) / 4);
}

void warn_no_audio() {
    std::fprintf(stderr, "WARNING: Unable to open audio: %s\n", SDL_GetError());
}
} // namespace

void init_sound() {
    std::puts("init_sound()");
    close_sound();
    reset_music();

    if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            warn_no_audio();
            return;
        }
        audio_device.owns_audio_subsystem = true;
    }

    SDL_AudioSpec wanted{};
    wanted.freq = mixer_rate;
    wanted.format = AUDIO_S16LSB;
    wanted.channels = 2;
    wanted.samples = buffer_frames;
    wanted.callback = audio_callback;
    wanted.userdata = nullptr;
    SDL_AudioSpec granted{};
    // No changes allowed: SDL converts to whatever the hardware takes, so the callback
    // always mixes 44100 Hz stereo in 16 bits, as every sound is made.
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &granted, 0);
    if (device == 0) {
        warn_no_audio();
        close_sound();
        return;
    }
    audio_device.device = device;
    mixer.audio_lock = AudioLock{lock_device, unlock_device};

    // The callback must stop before the playing list, the music and the sounds are
    // destroyed at exit; a handler registered now runs before the destructors of
    // everything made before this device opened. Registered at every opening, so this
    // holds for the device that is open at exit; closing twice is harmless.
    std::atexit(close_sound);
    std::printf("  sound ready, %d Hz\n", granted.freq);
}

void unpause_audio() {
    if (audio_device.device != 0)
        SDL_PauseAudioDevice(audio_device.device, 0);
}

void close_sound() {
    if (audio_device.device != 0) {
        SDL_CloseAudioDevice(audio_device.device);
        mixer.audio_lock = AudioLock{};
        audio_device.device = 0;
    }
    if (audio_device.owns_audio_subsystem) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        audio_device.owns_audio_subsystem = false;
    }
}
