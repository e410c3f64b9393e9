#include "audio/mixer.h"

#include <algorithm>
#include <cstdio>
#include <exception>

MixerState mixer;

void play_sound(const Sound& sound, int32_t repeats) {
    AudioLockGuard guard;
    mixer.playing_sounds.push_back(PlayingSound{&sound, 0, repeats});
}

void stop_sound(const Sound& sound) {
    AudioLockGuard guard;
    mixer.playing_sounds.remove_if([&](const PlayingSound& p) { return p.sound == &sound; });
}

void stop_all_sounds() {
    AudioLockGuard guard;
    mixer.playing_sounds.clear();
}

static int16_t clip(int32_t v) {
    return static_cast<int16_t>(std::clamp<int32_t>(v, -32768, 32767));
}

void mix_audio(int16_t* stream, uint32_t frames) {
    auto& playing = mixer.playing_sounds;
    MusicSource* music = mixer.music;
    if ((!music || !music->music_open()) && playing.empty()) {
        std::fill(stream, stream + 2 * frames, int16_t{0});
        return;
    }
    uint32_t frame = 0;
    try {
        for (; frame < frames; ++frame) {
            int32_t left = 0, right = 0;
            if (music && music->music_open()) {
                int16_t l, r;
                music->next_music_frame(l, r);
                left = l;
                right = r;
            }
            for (auto it = playing.begin(); it != playing.end();) {
                const Sound& s = *it->sound;
                const uint32_t count = static_cast<uint32_t>(s.samples.size());
                // An empty sound contributes nothing and ends at once, whatever its repeats.
                if (count == 0) {
                    it = playing.erase(it);
                    continue;
                }
                int32_t a = s.samples[it->position];
                int32_t b =
                    (s.channels == 2 && it->position + 1 < count) ? s.samples[it->position + 1] : a;
                left += a;
                right += b;
                // One frame on: a sound of more than two channels is heard by its first.
                it->position += s.channels > 1 ? static_cast<uint32_t>(s.channels) : 1u;
                if (it->position >= count) {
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
            stream[2 * frame] = clip(left);
            stream[2 * frame + 1] = clip(right);
        }
    } catch (const std::exception& e) {
        std::printf("ERROR in audio fill: %s\n", e.what());
        std::fill(stream + 2 * frame, stream + 2 * frames, int16_t{0});
    }
}
