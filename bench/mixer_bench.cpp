// The mixing loop's cost: one 0.1 s buffer (4410 frames) with eight sounds playing over
// a music source. The budget is 1% of one core: under 1 ms of work per buffer.
#include "audio/mixer.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <vector>

namespace {
// Music that is already decoded: a stereo sine, as cheap as a decoded block read.
class ToneMusic : public MusicSource {
  public:
    std::vector<int16_t> frames;
    size_t at = 0;
    ToneMusic() {
        for (int i = 0; i < 44100; ++i) {
            auto v = static_cast<int16_t>(8000 * std::sin(i * 0.0627));
            frames.push_back(v);
            frames.push_back(static_cast<int16_t>(-v));
        }
    }
    bool music_open() const override { return true; }
    void next_music_frame(int16_t& left, int16_t& right) override {
        left = frames[at];
        right = frames[at + 1];
        at = (at + 2) % frames.size();
    }
};

Sound make_sound(int channels, int frames, double step) {
    Sound s;
    s.channels = channels;
    for (int i = 0; i < frames * channels; ++i)
        s.samples.push_back(static_cast<int16_t>(4000 * std::sin(i * step)));
    return s;
}
} // namespace

static void BM_MixBuffer(benchmark::State& state) {
    mixer = MixerState();
    ToneMusic music;
    mixer.music = &music;
    std::vector<Sound> sounds;
    for (int i = 0; i < 8; ++i)
        sounds.push_back(make_sound(1 + i % 2, 20000 + 3000 * i, 0.01 * (i + 1)));
    for (const Sound& s : sounds)
        play_sound(s, -1);
    std::vector<int16_t> buffer(2 * 4410);
    for (auto _ : state) {
        mix_audio(buffer.data(), 4410);
        benchmark::DoNotOptimize(buffer.data());
    }
    // Percent of one core: seconds of work per 0.1 s of audio, times 1000 (printed with an
    // SI prefix: "79.5m" is 0.0795 %).
    state.counters["core_percent"] = benchmark::Counter(
        0.001 * state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    mixer = MixerState();
}
BENCHMARK(BM_MixBuffer)->Unit(benchmark::kMicrosecond);
