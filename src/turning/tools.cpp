#include "turning/tools.h"

#include "audio/game_sounds.h"
#include "turning/hooks.h"
#include "turning/play_state.h"
#include "turning/progress.h"
#include "turning/wood.h"

#include <algorithm>
#include <iterator>

ToolState tools;
TurningHooks turning_hooks;

void build_blade_edge(const BladeShape& shape, float* out) {
    std::fill(out, out + shape.width, 0.0f);
    carve_segments(out, shape.width, shape.segments);
}

const ToolSpec& selected_tool() {
    return *progress.tool_slots[progress.selected_slot];
}
const BladeShape& selected_blade() {
    return blade_shapes[progress.selected_slot];
}

void setup_tool() {
    wood.cutting = false;
    build_blade_edge(selected_blade(), tools.blade_edge);
    // The tool starts well away from the wood and swings in.
    play.tool_reach = Spring{10, 0, 10};
    if (turning_hooks.tool_changed)
        turning_hooks.tool_changed();
    // The lightsaber hums while it is the tool in hand: one hum, and none for other tools.
    stop_sound(lightsaber_always_sound);
    if (progress.selected_slot == lightsaber_slot)
        play_sound(lightsaber_always_sound, -1);
}

void start_cutting() {
    wood.cutting = true;
    if (progress.selected_slot == lightsaber_slot)
        play_sound(lightsaber_hit_sound, -1);
    else if (progress.selected_slot == sanding_slot)
        play_sound(sanding_sound, -1);
    else
        play_sound(cutting_sound, -1);
}

void stop_cutting() {
    wood.cutting = false;
    stop_sound(lightsaber_hit_sound);
    stop_sound(cutting_sound);
    stop_sound(sanding_sound);
}

namespace {
void switch_to(int32_t slot) {
    stop_cutting();
    progress.selected_slot = slot;
    setup_tool();
}
} // namespace

void select_slot(int32_t slot) {
    if (tools.tool_overheated || slot < 0 || slot >= slot_count || !progress.tool_slots[slot])
        return;
    switch_to(slot);
}

void select_next_slot() {
    if (tools.tool_overheated)
        return;
    for (int32_t j = progress.selected_slot + 1; j < slot_count; ++j) {
        if (progress.tool_slots[j]) {
            switch_to(j);
            return;
        }
    }
}

void select_previous_slot() {
    if (tools.tool_overheated)
        return;
    for (int32_t j = progress.selected_slot - 1; j >= 0; --j) {
        if (progress.tool_slots[j]) {
            switch_to(j);
            return;
        }
    }
}

void break_overheated_tool() {
    const int32_t slot = progress.selected_slot;
    const ToolSpec* tool = progress.tool_slots[slot];
    if (tool && tools.tool_heat[slot] > tool->heat_limit) {
        progress.tool_slots[slot] = nullptr;
        const auto owned =
            std::find_if(std::begin(progress.tool_slots), std::end(progress.tool_slots),
                         [](const ToolSpec* t) { return t != nullptr; });
        if (owned != std::end(progress.tool_slots)) {
            progress.selected_slot = static_cast<int32_t>(owned - std::begin(progress.tool_slots));
            setup_tool();
        } else {
            // No tool left: the basic chisel is handed back and the level ends, this piece
            // scoring nothing.
            progress.tool_slots[0] = &tool_table[0];
            progress.selected_slot = 0;
            progress.piece_scores[play.piece_index] = 0;
            progress.level_over = true;
        }
    }
    tools.tool_overheated = false;
    tools.overheat_timer = 0;
}
