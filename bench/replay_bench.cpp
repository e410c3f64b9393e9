// Replays: verifying the automated player's whole six-level game (the goal: at most 1 s of
// CPU), and what recording adds to a step of play, measured against the same steps
// played without recording in the same run.
#include "replay/recorder.h"
#include "replay/replay_format.h"
#include "replay/verifier.h"
#include "turning/play_frame.h"
#include "turning/progress.h"
#include "turning/simulation_state.h"
#include "turning/step_input.h"

#include <benchmark/benchmark.h>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace {

std::vector<uint8_t> golden() {
    std::ifstream in(KARVELON_GOLDEN_REPLAY, std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>()};
    if (bytes.empty())
        throw std::runtime_error("no golden replay at " KARVELON_GOLDEN_REPLAY);
    return bytes;
}

void BM_VerifyAutoplayGame(benchmark::State& state) {
    const std::vector<uint8_t> bytes = golden();
    uint64_t steps = 0;
    for (auto _ : state) {
        const VerifyResult r = verify_replay(bytes.data(), bytes.size());
        if (!r.ok)
            state.SkipWithError(r.message.c_str());
        steps = r.steps;
    }
    state.counters["steps"] = static_cast<double>(steps);
    state.counters["steps/s"] = benchmark::Counter(static_cast<double>(steps),
                                                   benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_VerifyAutoplayGame)->Unit(benchmark::kMillisecond);

// The first level of the automated player's game, as its steps, with the game's seed.
std::vector<StepInput> level_one(uint64_t& seed) {
    const std::vector<uint8_t> bytes = golden();
    const ReplayFile replay = read_replay(bytes.data(), bytes.size());
    const LevelSection& level = replay.levels.front();
    seed = replay.seed;
    StepDecoder decoder(level.data.data(), level.data.size(), replay.format_version);
    std::vector<StepInput> steps(level.steps);
    for (StepInput& s : steps)
        decoder.next(s);
    return steps;
}

// Plays level 1 from its steps, recording it or not.
void play_level_one(benchmark::State& state, bool recording) {
    uint64_t seed = 0;
    const std::vector<StepInput> steps = level_one(seed);
    SimulationState sim;
    sim.effects = false;
    for (auto _ : state) {
        begin_game(sim, seed);
        if (recording)
            start_game_recording(seed, 0, false);
        begin_level(sim);
        if (recording)
            start_level_recording(sim);
        for (const StepInput& s : steps) {
            for (const PlayAction& a : s.actions)
                apply_action(sim, a);
            play_step(sim, s);
            sim.report.events.clear();
            if (recording)
                record_step(s);
        }
        if (recording)
            end_level_recording(sim);
        benchmark::DoNotOptimize(sim.progress.money);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * steps.size()));
}

void BM_PlayFrames(benchmark::State& state) {
    play_level_one(state, false);
}
void BM_PlayFramesRecorded(benchmark::State& state) {
    play_level_one(state, true);
}
BENCHMARK(BM_PlayFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlayFramesRecorded)->Unit(benchmark::kMillisecond);

// Recording alone: coding one step of play into the level's data.
void BM_RecordFrame(benchmark::State& state) {
    uint64_t seed = 0;
    const std::vector<StepInput> steps = level_one(seed);
    SimulationState sim;
    begin_game(sim, seed);
    begin_level(sim);
    size_t i = 0;
    for (auto _ : state) {
        if (i == 0) {
            start_game_recording(seed, 0, false);
            start_level_recording(sim);
        }
        record_step(steps[i]);
        if (++i == steps.size())
            i = 0;
    }
}
BENCHMARK(BM_RecordFrame);

} // namespace
