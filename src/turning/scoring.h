#pragma once

#include "turning/profile.h"

#include <cstdint>

// What the score needs of the mounted piece's target, which does not change while the
// piece is on the lathe.
struct ScoreCache {
    float start_radius = 0;
    int32_t max_score = 0;
    float needed[slice_count] = {};        // wood to remove at each slice
    float target_relief[slice_count] = {}; // relief of the target at each slice
    float best = 0;                        // the sum a perfect piece reaches
};
extern ScoreCache score_cache;

// Works out the target's part of the score; start_piece runs it for every new piece.
void prepare_score();

// The current piece's score from its wood and target, stored in its piece_scores entry.
void score_piece();

// The score of `wood` against the prepared target.
int32_t piece_score(const float* wood);
