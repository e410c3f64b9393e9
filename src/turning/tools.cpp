/*
 * Sets up the tool in hand and moves between tool slots. Every change of slot goes through
 * switch_to, which stops any cut and its sounds, stores the slot, and has setup_tool rebuild the
 * blade edge, reset the reach spring and restart the lightsaber hum. The selection calls do
 * nothing while a tool is overheated. break_overheated_tool ends that state: it drops the hot tool
 * and moves to the lowest slot that still holds one, or, when none is left, gives back the first
 * tool in the table and ends the level.
 */
#include "turning/tools.h"

#include "turning/play_state.h"
#include "turning/progress.h"
#include "turning/simulation_state.h"
#include "turning/wood.h"

#include <algorithm>
#include <iterator>

ToolState tools;

void build_blade_edge(const BladeShape& shape, float* out) {
    // Zeroes only the blade's own width; entries past it keep their old values, and the width may
    // be at most max_blade_width.
    std::fill(out, out + shape.width, 0.0f);
    carve_segments(out, shape.width, shape.segments);
}

const ToolSpec& selected_tool(const SimulationState& sim) {
    // Dereferences the slot's pointer, so the selected slot must hold a tool.
    return *sim.progress.tool_slots[sim.progress.selected_slot];
}
const BladeShape& selected_blade(const SimulationState& sim) {
    return blade_shapes[sim.progress.selected_slot];
}

void setup_tool(SimulationState& sim) {
    sim.wood.cutting = false;
    build_blade_edge(selected_blade(sim), sim.tools.blade_edge);
    // The tool starts well away from the wood and swings in.
    sim.play.tool_reach = Spring{10, 0, 10};
    effect(sim, SimEvent::tool_changed);
    // The lightsaber hums while it is the tool in hand: one hum, and none for other tools.
    sound_stops(sim, SimSound::lightsaber_always);
    if (sim.progress.selected_slot == lightsaber_slot)
        sound_starts(sim, SimSound::lightsaber_always, -1);
}

void start_cutting(SimulationState& sim) {
    sim.wood.cutting = true;
    // Starts one of three sounds by slot; stop_cutting stops all three, so it never needs to know
    // which one is playing.
    if (sim.progress.selected_slot == lightsaber_slot)
        sound_starts(sim, SimSound::lightsaber_hit, -1);
    else if (sim.progress.selected_slot == sanding_slot)
        sound_starts(sim, SimSound::sanding, -1);
    else
        sound_starts(sim, SimSound::cutting, -1);
}

void stop_cutting(SimulationState& sim) {
    sim.wood.cutting = false;
    sound_stops(sim, SimSound::lightsaber_hit);
    sound_stops(sim, SimSound::cutting);
    sound_stops(sim, SimSound::sanding);
}

namespace {
void switch_to(SimulationState& sim, int32_t slot) {
    stop_cutting(sim);
    sim.progress.selected_slot = slot;
    setup_tool(sim);
}
} // namespace

void select_slot(SimulationState& sim, int32_t slot) {
    // An out-of-range or empty slot is ignored. Choosing the slot already in hand still runs
    // switch_to, which sets up that tool again.
    if (sim.tools.tool_overheated || slot < 0 || slot >= slot_count ||
        !sim.progress.tool_slots[slot])
        return;
    switch_to(sim, slot);
}

void select_next_slot(SimulationState& sim) {
    if (sim.tools.tool_overheated)
        return;
    // Moves to the nearest owned slot above the current one, skipping empty ones; from the highest
    // owned slot it does nothing and does not wrap round.
    for (int32_t j = sim.progress.selected_slot + 1; j < slot_count; ++j) {
        if (sim.progress.tool_slots[j]) {
            switch_to(sim, j);
            return;
        }
    }
}

void select_previous_slot(SimulationState& sim) {
    if (sim.tools.tool_overheated)
        return;
    for (int32_t j = sim.progress.selected_slot - 1; j >= 0; --j) {
        if (sim.progress.tool_slots[j]) {
            switch_to(sim, j);
            return;
        }
    }
}

void break_overheated_tool(SimulationState& sim) {
    const int32_t slot = sim.progress.selected_slot;
    const ToolSpec* tool = sim.progress.tool_slots[slot];
    // A tool breaks only when its heat is strictly above its limit, so heat exactly at the limit
    // keeps it. Either way the overheated state is cleared below.
    if (tool && sim.tools.tool_heat[slot] > tool->heat_limit) {
        sim.progress.tool_slots[slot] = nullptr;
        // Looks for the lowest owned slot once the hot tool is gone: with slots 0 and 3 held and 3
        // breaking, play goes on with slot 0.
        const auto owned =
            std::find_if(std::begin(sim.progress.tool_slots), std::end(sim.progress.tool_slots),
                         [](const ToolSpec* t) { return t != nullptr; });
        if (owned != std::end(sim.progress.tool_slots)) {
            sim.progress.selected_slot =
                static_cast<int32_t>(owned - std::begin(sim.progress.tool_slots));
            setup_tool(sim);
        } else {
            // No tool left: the basic chisel is handed back and the level ends, this piece
            // scoring nothing.
            sim.progress.tool_slots[0] = &tool_table[0];
            sim.progress.selected_slot = 0;
            sim.progress.piece_scores[sim.play.piece_index] = 0;
            sim.progress.level_over = true;
        }
    }
    sim.tools.tool_overheated = false;
    sim.tools.overheat_timer = 0;
}
