#pragma once

#include <cstdint>
#include <list>
#include <vector>

// Frames a second of the output, and of every sound and track it plays: the mixer adds
// frames one to one, whatever rate a file was made at.
constexpr int32_t mixer_rate = 44100;

// A whole decoded sound: 16-bit samples interleaved by channel.
struct Sound {
    std::vector<int16_t> samples;
    int32_t channels = 0; // 1 or 2; 0 while nothing is decoded
};

// One playing instance of a sound.
struct PlayingSound {
    const Sound* sound; // not owned
    uint32_t position;  // next sample to mix (in samples, not frames)
    int32_t repeats;    // further passes: 0 = last one, -1 = for ever
};

// Where the music comes from. The mixer pulls one stereo frame per output frame while
// the stream is open; the Ogg Vorbis side implements it.
class MusicSource {
  public:
    virtual ~MusicSource() = default;
    virtual bool music_open() const = 0;
    // Fills the next frame; may decode more music first, and may throw.
    virtual void next_music_frame(int16_t& left, int16_t& right) = 0;
};

// Guards the playing list and the music against the audio thread. The device side
// installs its lock; without a device the list is used from the main thread alone.
struct AudioLock {
    void (*lock)() = nullptr;
    void (*unlock)() = nullptr;
};

struct MixerState {
    std::list<PlayingSound> playing_sounds;
    MusicSource* music = nullptr;
    AudioLock audio_lock;
    // How loud the effects and the music play, in percent (0..100).
    int32_t effects_volume = 100;
    int32_t music_volume = 100;
    bool effects_held = false;  // the effects stand still where they are (a paused level)
    bool music_lowered = false; // the music plays at a fifth of its volume
    // Main thread only: play and stop do nothing, while a game is played over again
    // silently beside the one the player hears.
    bool silenced = false;
};

// The mixer of the process. Tests reset it by assigning a fresh MixerState.
extern MixerState mixer;

// Holds the audio lock for its lifetime.
class AudioLockGuard {
  public:
    AudioLockGuard() {
        if (mixer.audio_lock.lock)
            mixer.audio_lock.lock();
    }
    ~AudioLockGuard() {
        if (mixer.audio_lock.unlock)
            mixer.audio_lock.unlock();
    }
    AudioLockGuard(const AudioLockGuard&) = delete;
    AudioLockGuard& operator=(const AudioLockGuard&) = delete;
};

// Appends a new instance (no deduplication: twice plays two copies).
void play_sound(const Sound& sound, int32_t repeats);
// Removes every instance of that sound.
void stop_sound(const Sound& sound);
// Removes every instance.
void stop_all_sounds();

// Sets the two volumes, each held to 0..100 percent.
void set_volumes(int32_t effects, int32_t music);
// Holds every playing effect where it is (silent, nothing lost) or lets them go on.
void hold_effects(bool held);
// Plays the music at a fifth of its volume, or at its full volume again.
void lower_music(bool lowered);

// The audio callback's work over a buffer of `frames` interleaved stereo frames: the
// music plus every playing sound, each at its volume, clipped to 16 bits. Held effects
// neither sound nor move on. An exception from the music is
// reported as "ERROR in audio fill: ..." and the rest of the buffer is silence.
// The caller holds the audio lock.
void mix_audio(int16_t* stream, uint32_t frames);
