/*
 * Scores a turned piece against its target. prepare_score_cache works out once per piece what each
 * slice must lose and how much relief the target has there. slice_credits then compares a wood
 * profile slice by slice with that cache, and score_from_credits scales the credit sum to the
 * piece's maximum. The cache must be prepared for the mounted piece before any score is read.
 */
#include "turning/scoring.h"

#include "turning/play_state.h"
#include "turning/progress.h"
#include "turning/simulation_state.h"
#include "turning/wood.h"

#include <cmath>
#include <cstring>

void prepare_score_cache(const PieceSpec& piece, const float* target, ScoreCache& c) {
    c.start_radius = piece.start_radius;
    c.max_score = piece.max_score;
    float means[slice_count];
    local_means(target, means);
    c.best = 0;
    for (int32_t i = 0; i < slice_count; ++i) {
        // Relief is how far the target strays from its own local mean; fabs makes hollows and
        // ridges count alike.
        c.needed[i] = c.start_radius - target[i];
        c.target_relief[i] = std::fabs(means[i] - target[i]);
        // Relief counts three times as much as depth, as in slice_credits; needed 2 and relief 0.5
        // give a best of 3.5.
        c.slice_best[i] = c.needed[i] + 3 * c.target_relief[i];
        c.best += c.slice_best[i];
    }
}

void prepare_score(SimulationState& sim) {
    prepare_score_cache(current_piece(sim), sim.wood.target_profile, sim.score_cache);
}

void slice_credits(const ScoreCache& c, const float* w, float* credit) {
    float means[slice_count];
    local_means(w, means);

    // Wood removed counts in full up to what is needed; each unit deeper costs two. The
    // same for relief: up to the target's relief it counts, beyond it costs double.
    // Four slices side by side, each lane doing what the rule says for its slice.
    typedef float lanes __attribute__((vector_size(16)));
    typedef int32_t mask_lanes __attribute__((vector_size(16)));
    const lanes r = {c.start_radius, c.start_radius, c.start_radius, c.start_radius};
    const mask_lanes no_sign = {0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff};
    for (int32_t i = 0; i < slice_count; i += 4) {
        lanes wood_at, mean, needed, rt;
        std::memcpy(&wood_at, w + i, sizeof wood_at);
        std::memcpy(&mean, means + i, sizeof mean);
        std::memcpy(&needed, c.needed + i, sizeof needed);
        std::memcpy(&rt, c.target_relief + i, sizeof rt);
        const lanes removed = r - wood_at;
        // Needed 2 and removed 1 give 1; removed 3 gives 2 - 2 * 1 = 0, and deeper still goes
        // negative.
        const lanes a = removed < needed ? removed : needed - 2 * (removed - needed);
        const lanes rw =
            reinterpret_cast<lanes>(reinterpret_cast<mask_lanes>(mean - wood_at) & no_sign);
        const lanes b = rw < rt ? rw : rt - 2 * (rw - rt);
        const lanes sum = a + 3 * b;
        std::memcpy(credit + i, &sum, sizeof sum);
    }
}

int32_t score_from_credits(const ScoreCache& c, const float* credit) {
    float sum = 0;
    for (int32_t i = 0; i < slice_count; ++i)
        sum += credit[i];

    // A best of 0, a negative best or NaN all fail this test and give 0, so there is no division
    // by zero.
    if (!(c.best > 0))
        return 0;
    const float raw = sum * static_cast<float>(c.max_score) / c.best;
    // Truncated toward zero: a sum of 70 against a best of 100 on a maximum of 500 gives 350.
    return raw > 0 ? static_cast<int32_t>(raw) : 0;
}

int32_t piece_score(const SimulationState& sim, const float* w) {
    float credit[slice_count];
    slice_credits(sim.score_cache, w, credit);
    return score_from_credits(sim.score_cache, credit);
}

void score_piece(SimulationState& sim) {
    sim.progress.piece_scores[sim.play.piece_index] = piece_score(sim, sim.wood.wood_profile);
}
