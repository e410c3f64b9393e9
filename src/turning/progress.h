#pragma once

#include "turning/targets.h"
#include "turning/tools.h"

#include <cstdint>

// One level: its pieces, briefing, music, time limit and the score needed to pass.
// A null briefing ends the level table.
struct LevelSpec {
    const PieceSpec* pieces; // ended by a row with null segments; at most 20 pieces
    const char* briefing;    // title line, blank line, story; lines split by '\n'
    const char* music;       // Ogg Vorbis asset played during the level
    int32_t time_limit;      // seconds for all pieces together
    int32_t min_score;       // the level is passed when the piece scores sum to this
};

constexpr int32_t max_pieces = 20;
constexpr int32_t level_count = 6;

// Six levels and the end row.
extern const LevelSpec level_table[level_count + 1];

// What a game carries from level to level, and the running level's tally.
struct ProgressState {
    int32_t money = 0;
    int32_t level_index = 0;
    const LevelSpec* current_level = nullptr;
    const ToolSpec* tool_slots[slot_count] = {};
    int32_t selected_slot = 0;
    float time_left = 0;
    int32_t piece_scores[max_pieces] = {};
    bool level_over = false;
};

// A new game: no money, the first level, and only "Basic flat" in slot 0.
void start_new_game(ProgressState& progress);

// Adds to the money (a payout, the cheat, a purchase as a negative amount), holding it at
// the ends of its 32-bit range instead of wrapping round.
void add_money(ProgressState& progress, int32_t amount);

// Number of pieces in a level's list.
int32_t piece_count(const LevelSpec& level);
