// Replays: verifying the automated player's whole six-level game (the goal: at most 1 s of
// CPU), and what recording adds to a frame of play, measured against the same frames
// played without recording in the same run.
#include "replay/recorder.h"
#include "replay/replay_format.h"
#include "replay/verifier.h"
#include "turning/play_frame.h"
#include "turning/progress.h"

#include <benchmark/benchmark.h>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace {

std::vector<uint8_t> golden() {
    std::ifstream in(KARVELON_GOLDEN_REPLAY, std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (bytes.empty())
        throw std::runtime_error("no golden replay at " KARVELON_GOLDEN_REPLAY);
    return bytes;
}

void BM_VerifyAutoplayGame(benchmark::State& state) {
    const std::vector<uint8_t> bytes = golden();
    uint64_t frames = 0;
    for (auto _ : state) {
        const VerifyResult r = verify_replay(bytes.data(), bytes.size());
        if (!r.ok)
            state.SkipWithError(r.message.c_str());
        frames = r.frames;
    }
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_VerifyAutoplayGame)->Unit(benchmark::kMillisecond);

// The first level of the automated player's game, as its frames.
std::vector<FrameInput> level_one() {
    const std::vector<uint8_t> bytes = golden();
    const ReplayFile replay = read_replay(bytes.data(), bytes.size());
    const LevelSection& level = replay.levels.front();
    FrameDecoder decoder(level.data.data(), level.data.size());
    std::vector<FrameInput> frames(level.frames);
    for (FrameInput& f : frames)
        decoder.next(f);
    return frames;
}

// Plays level 1 from its frames, recording it or not.
void play_level_one(benchmark::State& state, bool recording) {
    const std::vector<FrameInput> frames = level_one();
    for (auto _ : state) {
        begin_game(1);
        if (recording)
            start_game_recording(1, 0);
        begin_level();
        if (recording)
            start_level_recording();
        for (const FrameInput& f : frames) {
            for (const PlayAction& a : f.actions)
                apply_action(a);
            play_frame(f);
            if (recording)
                record_frame(f);
        }
        if (recording)
            end_level_recording();
        benchmark::DoNotOptimize(progress.money);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * frames.size()));
}

void BM_PlayFrames(benchmark::State& state) {
    play_level_one(state, false);
}
void BM_PlayFramesRecorded(benchmark::State& state) {
    play_level_one(state, true);
}
BENCHMARK(BM_PlayFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlayFramesRecorded)->Unit(benchmark::kMillisecond);

// Recording alone: coding one frame of play into the level's data.
void BM_RecordFrame(benchmark::State& state) {
    const std::vector<FrameInput> frames = level_one();
    begin_game(1);
    size_t i = 0;
    for (auto _ : state) {
        if (i == 0) {
            start_game_recording(1, 0);
            start_level_recording();
        }
        record_frame(frames[i]);
        if (++i == frames.size())
            i = 0;
    }
}
BENCHMARK(BM_RecordFrame);

} // namespace
