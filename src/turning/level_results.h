#pragma once

#include "turning/progress.h"

#include <cstdint>
#include <string>

// What the screens around a level say and decide: the briefing before it, the tally after
// it, whether the game goes on and whether the crowd cheers.

// The briefing with the level's time limit and the score it needs.
std::string mission_text(const LevelSpec& level);

// The label under a piece on the briefing: its maximum score.
std::string mission_piece_text(const PieceSpec& piece);

// The label under a piece on the results: the score it made and its maximum.
std::string results_piece_text(const PieceSpec& piece, int32_t score);

// The sum of the level's piece scores (one per piece of the level).
int32_t level_total(const LevelSpec& level, const int32_t* piece_scores);

// The game goes on when the total reaches the level's minimum score.
bool level_passed(const LevelSpec& level, int32_t total);

// The total from which the crowd cheers: three quarters of the level's maximum.
int32_t cheer_threshold(const LevelSpec& level);

// Whether a total earns the cheer; a level without pieces always does.
bool cheer_earned(const LevelSpec& level, int32_t total);
