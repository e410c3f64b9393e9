// What the audio callback costs: 10 s of output (100 callback buffers of 4410 frames)
// with a music track streaming from the pack and eight sounds playing. The figure to
// watch is core_share_pct, the share of one core that the callback takes (target: < 2).

#include "audio/mixer.h"
#include "audio/music.h"
#include "audio_fixtures.h"
#include "resources/pack.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {
constexpr uint32_t rate = 44100;
constexpr uint32_t buffer_frames = 4410;
constexpr int buffers_per_run = 100; // 10 s of output

// Something music-like for the encoder: a few held tones over a little noise.
std::vector<int16_t> music_signal(uint32_t frames) {
    std::vector<int16_t> hiss = noise(frames, 99, 800);
    std::vector<int16_t> out(2 * size_t(frames));
    const double pitches[] = {110.0, 220.0, 277.18, 329.63, 440.0};
    for (uint32_t i = 0; i < frames; ++i) {
        double t = double(i) / rate;
        double v = 0;
        for (double f : pitches)
            v += std::sin(2 * M_PI * f * t) * (0.5 + 0.5 * std::sin(2 * M_PI * 0.25 * t + f));
        out[2 * i] = static_cast<int16_t>(v * 3500 + hiss[2 * i]);
        out[2 * i + 1] = static_cast<int16_t>(v * 3000 + hiss[2 * i + 1]);
    }
    return out;
}

double thread_cpu_seconds() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

void BM_audio_callback_10s(benchmark::State& state) {
    TempDir dir;
    // A 6 s track, so it also rewinds during the run.
    write_pack(dir.file("bench.dat"),
               {{"level1.ogg", encode_vorbis(music_signal(6 * rate), 2, rate, 0.5f)}});
    std::vector<Sound> sounds(8);
    for (size_t i = 0; i < sounds.size(); ++i) {
        sounds[i].channels = i % 2 ? 1 : 2;
        sounds[i].samples = noise(rate / 2 + uint32_t(i) * 7919, uint32_t(i), 1500);
        if (sounds[i].channels == 1)
            sounds[i].samples.resize(sounds[i].samples.size() / 2);
        play_sound(sounds[i], -1);
    }
    std::fflush(stdout);
    play_music("level1.ogg");

    std::vector<int16_t> buffer(2 * buffer_frames);
    double cpu_seconds = 0;
    for (auto _ : state) {
        double begin = thread_cpu_seconds();
        for (int i = 0; i < buffers_per_run; ++i) {
            mix_audio(buffer.data(), buffer_frames);
            benchmark::DoNotOptimize(buffer.data());
            benchmark::ClobberMemory();
        }
        cpu_seconds += thread_cpu_seconds() - begin;
    }
    // The callback's processor time per 10 s of sound, as a share of one core.
    const double played_seconds = 10.0 * double(state.iterations());
    state.counters["core_share_pct"] = 100.0 * cpu_seconds / played_seconds;

    stop_all_sounds();
    play_music(nullptr);
    pack = PackState{};
}
BENCHMARK(BM_audio_callback_10s)->Unit(benchmark::kMillisecond)->MinTime(2.0);
} // namespace
