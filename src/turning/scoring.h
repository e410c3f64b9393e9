#pragma once

#include "turning/profile.h"
#include "turning/targets.h"

#include <cstdint>

struct SimulationState;

// What the score needs of a piece's target, which does not change while the piece is on
// the lathe.
struct ScoreCache {
    float start_radius = 0;
    int32_t max_score = 0;
    float needed[slice_count] = {};        // wood to remove at each slice
    float target_relief[slice_count] = {}; // relief of the target at each slice
    float slice_best[slice_count] = {};    // the credit a perfect slice earns
    float best = 0;                        // the sum a perfect piece reaches
};

// Works out the target's part of the score for `piece`, whose target shape is `target`.
void prepare_score_cache(const PieceSpec& piece, const float* target, ScoreCache& cache);

// prepare_score_cache for the mounted piece into score_cache; start_piece runs it for
// every new piece.
void prepare_score(SimulationState& sim);

// What each slice of `wood` earns against the prepared target: at most its slice_best,
// less for wood left standing, and twice what is cut too deep or too rough. The score and
// the results' plot of where it was lost both read it.
void slice_credits(const ScoreCache& cache, const float* wood, float* credit);

// The score the credits of every slice add up to: the share of the best sum, times the
// piece's maximum, truncated; never below 0, and 0 for a target with nothing to earn.
int32_t score_from_credits(const ScoreCache& cache, const float* credit);

// The current piece's score from its wood and target, stored in its piece_scores entry.
void score_piece(SimulationState& sim);

// The score of `wood` against the prepared target.
int32_t piece_score(const SimulationState& sim, const float* wood);
