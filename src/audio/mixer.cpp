/*
 * Holds the process's one mixer. The main thread changes the playing list and volumes under the
 * audio lock. The callback's mix_audio sums one music frame and one frame of each playing sound
 * per output frame, scales and clips them. Instances point at sounds they do not own, so a sound
 * must outlive them.
 */
#include "audio/mixer.h"

#include <algorithm>
#include <cstdio>
#include <exception>

MixerState mixer;

void play_sound(const Sound& sound, int32_t repeats) {
    // While silenced, play and stop return before taking the lock, so the list the player hears is
    // untouched.
    if (mixer.silenced)
        return;
    AudioLockGuard guard;
    mixer.playing_sounds.push_back(PlayingSound{&sound, 0, repeats});
}

void stop_sound(const Sound& sound) {
    if (mixer.silenced)
        return;
    AudioLockGuard guard;
    mixer.playing_sounds.remove_if([&](const PlayingSound& p) { return p.sound == &sound; });
}

void stop_all_sounds() {
    if (mixer.silenced)
        return;
    AudioLockGuard guard;
    mixer.playing_sounds.clear();
}

void set_volumes(int32_t effects, int32_t music) {
    AudioLockGuard guard;
    mixer.effects_volume = std::clamp(effects, 0, 100);
    mixer.music_volume = std::clamp(music, 0, 100);
}

void hold_effects(bool held) {
    AudioLockGuard guard;
    mixer.effects_held = held;
}

void lower_music(bool lowered) {
    AudioLockGuard guard;
    mixer.music_lowered = lowered;
}

namespace {
// A volume as a gain of 256ths, so that full volume leaves every sample as it is.
int32_t gain_of(int32_t percent) {
    // Example: 50 percent gives 50*256/100 = 128, halving a sample in blend; 100 gives 256.
    return std::clamp(percent, 0, 100) * 256 / 100;
}
} // namespace

static int16_t clip(int64_t v) {
    return static_cast<int16_t>(std::clamp<int64_t>(v, -32768, 32767));
}

// Music and effects, each at its gain, as one 16-bit sample.
static int16_t blend(int32_t music, int32_t music_gain, int32_t effects, int32_t effects_gain) {
    // Example: music 20000 and effects 20000, both at gain 256, give 40000 after the divide and
    // clip to 32767.
    return clip((int64_t{music} * music_gain + int64_t{effects} * effects_gain) / 256);
}

void mix_audio(int16_t* stream, uint32_t frames) {
    auto& playing = mixer.playing_sounds;
    MusicSource* music = mixer.music;
    // Held effects are skipped entirely, so their positions stay put and they resume where they
    // stopped.
    const bool effects = !mixer.effects_held && !playing.empty();
    if ((!music || !music->music_open()) && !effects) {
        std::fill(stream, stream + 2 * frames, int16_t{0});
        return;
    }
    // Lowered music divides the scaled gain by five: full volume 256 becomes 51.
    const int32_t music_gain = gain_of(mixer.music_volume) / (mixer.music_lowered ? 5 : 1);
    const int32_t effects_gain = gain_of(mixer.effects_volume);
    // Declared outside the try, so the handler knows where written frames end.
    uint32_t frame = 0;
    try {
        for (; frame < frames; ++frame) {
            int32_t music_left = 0, music_right = 0;
            if (music && music->music_open()) {
                int16_t l, r;
                music->next_music_frame(l, r);
                music_left = l;
                music_right = r;
            }
            int32_t left = 0, right = 0;
            for (auto it = playing.begin(); effects && it != playing.end();) {
                const Sound& s = *it->sound;
                const uint32_t count = static_cast<uint32_t>(s.samples.size());
                // An empty sound contributes nothing and ends at once, whatever its repeats.
                if (count == 0) {
                    it = playing.erase(it);
                    continue;
                }
                int32_t a = s.samples[it->position];
                // A mono sound, or a stereo one ending after a left sample, repeats that sample on
                // the right.
                int32_t b =
                    (s.channels == 2 && it->position + 1 < count) ? s.samples[it->position + 1] : a;
                left += a;
                right += b;
                // One frame on: a sound of more than two channels is heard by its first.
                it->position += s.channels > 1 ? static_cast<uint32_t>(s.channels) : 1u;
                if (it->position >= count) {
                    // repeats counts passes still to come: 2 plays three passes in all, and -1
                    // never reaches 0.
                    if (it->repeats == 0) {
                        it = playing.erase(it);
                        continue;
                    }
                    it->position = 0;
                    if (it->repeats != -1)
                        --it->repeats;
                }
                ++it;
            }
            stream[2 * frame] = blend(music_left, music_gain, left, effects_gain);
            stream[2 * frame + 1] = blend(music_right, music_gain, right, effects_gain);
        }
    } catch (const std::exception& e) {
        std::printf("ERROR in audio fill: %s\n", e.what());
        std::fill(stream + 2 * frame, stream + 2 * frames, int16_t{0});
    }
}
