// The lathe's per-step work: the score, one cutting step with the narrow flat chisel and
// with the wide sanding hand, and the whole play update while cutting, each by the
// simulation's fixed step.
#include "turning/particles.h"
#include "turning/play_state.h"
#include "turning/play_update.h"
#include "turning/progress.h"
#include "turning/scoring.h"
#include "turning/simulation_state.h"
#include "turning/step_input.h"
#include "turning/tools.h"
#include "turning/wood.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdlib>

namespace {

float rough[slice_count];
SimulationState sim;

// Level 1's first piece mounted, the lathe at full speed, a worked surface to cut into.
void set_up(int32_t tool_row) {
    sim = SimulationState{};
    seed_particle_random(sim.random, 7);
    start_new_game(sim.progress);
    const ToolSpec& tool = tool_table[tool_row];
    sim.progress.tool_slots[tool.slot] = &tool;
    sim.progress.selected_slot = tool.slot;
    sim.progress.current_level = &level_table[0];
    reset_level(sim);
    for (int32_t i = 0; i < slice_count; ++i)
        rough[i] = 0.42f + 0.05f * std::sin(0.7f * i);
    std::copy(rough, rough + slice_count, sim.wood.wood_profile);
    sim.play.spin = Spring{1000, 0, 1000};
    sim.play.motor_on = true;
    sim.play.lift = Spring{};
    sim.wood.tool_x = 0;
}

// Every so often the wood is renewed so that it is never cut through, and the particles
// and heat are let go, as they would be over a real frame's life.
void renew() {
    std::copy(rough, rough + slice_count, sim.wood.wood_profile);
    clear_particles(sim);
    std::fill(std::begin(sim.tools.tool_heat), std::end(sim.tools.tool_heat), 0.0f);
    sim.progress.time_left = 100;
    sim.report.events.clear();
}

void BM_score_piece(benchmark::State& state) {
    set_up(0);
    for (auto _ : state) {
        score_piece(sim);
        benchmark::DoNotOptimize(sim.progress.piece_scores[0]);
    }
}
BENCHMARK(BM_score_piece);

void BM_cutting_step(benchmark::State& state) {
    set_up(static_cast<int32_t>(state.range(0)));
    state.SetLabel(selected_tool(sim).name);
    int32_t n = 0;
    for (auto _ : state) {
        if (++n % 32 == 0)
            renew();
        sim.wood.cutting = true;
        cutting_step(sim, step_seconds);
        benchmark::DoNotOptimize(sim.wood.wood_profile);
    }
}
BENCHMARK(BM_cutting_step)->Arg(0)->Arg(4); // Basic flat (15), Sanding hand (30)

void BM_play_update_cutting(benchmark::State& state) {
    set_up(static_cast<int32_t>(state.range(0)));
    state.SetLabel(selected_tool(sim).name);
    int32_t n = 0;
    for (auto _ : state) {
        if (++n % 32 == 0)
            renew();
        if (!sim.wood.cutting)
            start_cutting(sim);
        play_update(sim, step_seconds);
        benchmark::DoNotOptimize(sim.wood.wood_profile);
    }
}
BENCHMARK(BM_play_update_cutting)->Arg(0)->Arg(4);

} // namespace
