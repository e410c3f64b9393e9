// The lathe's per-frame work: the score, one cutting step with the narrow flat chisel and
// with the wide sanding hand, and the whole play update while cutting.
#include "audio/mixer.h"
#include "turning/particles.h"
#include "turning/play_state.h"
#include "turning/play_update.h"
#include "turning/progress.h"
#include "turning/scoring.h"
#include "turning/tools.h"
#include "turning/wood.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdlib>

namespace {

float rough[slice_count];

// Level 1's first piece mounted, the lathe at full speed, a worked surface to cut into.
void set_up(int32_t tool_row) {
    reset_turning_state();
    mixer = MixerState{};
    std::srand(7);
    start_new_game();
    const ToolSpec& tool = tool_table[tool_row];
    progress.tool_slots[tool.slot] = &tool;
    progress.selected_slot = tool.slot;
    progress.current_level = &level_table[0];
    reset_level();
    for (int32_t i = 0; i < slice_count; ++i)
        rough[i] = 0.42f + 0.05f * std::sin(0.7f * i);
    std::copy(rough, rough + slice_count, wood.wood_profile);
    play.spin = Spring{1000, 0, 1000};
    play.motor_on = true;
    play.lift = Spring{};
    wood.tool_x = 0;
}

// Every so often the wood is renewed so that it is never cut through, and the particles
// and heat are let go, as they would be over a real frame's life.
void renew() {
    std::copy(rough, rough + slice_count, wood.wood_profile);
    clear_particles();
    std::fill(std::begin(tools.tool_heat), std::end(tools.tool_heat), 0.0f);
    progress.time_left = 100;
    mixer.playing_sounds.clear();
}

void BM_score_piece(benchmark::State& state) {
    set_up(0);
    for (auto _ : state) {
        score_piece();
        benchmark::DoNotOptimize(progress.piece_scores[0]);
    }
}
BENCHMARK(BM_score_piece);

void BM_cutting_step(benchmark::State& state) {
    set_up(static_cast<int32_t>(state.range(0)));
    state.SetLabel(selected_tool().name);
    int32_t n = 0;
    for (auto _ : state) {
        if (++n % 32 == 0)
            renew();
        wood.cutting = true;
        cutting_step(0.016f);
        benchmark::DoNotOptimize(wood.wood_profile);
    }
}
BENCHMARK(BM_cutting_step)->Arg(0)->Arg(4); // Basic flat (15), Sanding hand (30)

void BM_play_update_cutting(benchmark::State& state) {
    set_up(static_cast<int32_t>(state.range(0)));
    state.SetLabel(selected_tool().name);
    int32_t n = 0;
    for (auto _ : state) {
        if (++n % 32 == 0)
            renew();
        if (!wood.cutting)
            start_cutting();
        play_update(0.016f);
        benchmark::DoNotOptimize(wood.wood_profile);
    }
}
BENCHMARK(BM_play_update_cutting)->Arg(0)->Arg(4);

} // namespace
