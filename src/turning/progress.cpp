#include "turning/progress.h"

ProgressState progress;

void start_new_game() {
    progress.money = 0;
    progress.level_index = 0;
    for (auto& slot : progress.tool_slots)
        slot = nullptr;
    progress.tool_slots[0] = &tool_table[0];
    progress.selected_slot = 0;
}

int32_t piece_count(const LevelSpec& level) {
    int32_t n = 0;
    while (level.pieces[n].segments)
        ++n;
    return n;
}
