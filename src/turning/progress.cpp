/*
 * Starts a game's progress, adds to its money without wrapping, and counts a level's pieces;
 * `progress` is the one shared tally.
 */
#include "turning/progress.h"

#include <algorithm>
#include <limits>

ProgressState progress;

void start_new_game(ProgressState& progress) {
    progress.money = 0;
    progress.level_index = 0;
    for (auto& slot : progress.tool_slots)
        slot = nullptr;
    progress.tool_slots[0] = &tool_table[0];
    progress.selected_slot = 0;
}

void add_money(ProgressState& progress, int32_t amount) {
    // Summed in 64 bits before clamping, so money 2147483000 plus 1000 stays at 2147483647 instead
    // of turning negative.
    const int64_t sum = int64_t(progress.money) + amount;
    progress.money = static_cast<int32_t>(std::clamp<int64_t>(
        sum, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

int32_t piece_count(const LevelSpec& level) {
    int32_t n = 0;
    while (level.pieces[n].segments)
        ++n;
    return n;
}
