#include "turning/scoring.h"

#include <cmath>

#include "turning/play_state.h"
#include "turning/progress.h"
#include "turning/wood.h"

ScoreCache score_cache;

void prepare_score() {
    const PieceSpec& piece = current_piece();
    ScoreCache& c = score_cache;
    c.start_radius = piece.start_radius;
    c.max_score = piece.max_score;
    float means[slice_count];
    local_means(wood.target_profile, means);
    c.best = 0;
    for (int32_t i = 0; i < slice_count; ++i) {
        c.needed[i] = c.start_radius - wood.target_profile[i];
        c.target_relief[i] = std::fabs(means[i] - wood.target_profile[i]);
        c.best += c.needed[i] + 3 * c.target_relief[i];
    }
}

int32_t piece_score(const float* w) {
    const ScoreCache& c = score_cache;
    float means[slice_count];
    local_means(w, means);

    // Wood removed counts in full up to what is needed; each unit deeper costs two. The
    // same for relief: up to the target's relief it counts, beyond it costs double.
    float credit[slice_count];
    for (int32_t i = 0; i < slice_count; ++i) {
        const float removed = c.start_radius - w[i];
        const float needed = c.needed[i];
        const float a = removed < needed ? removed : needed - 2 * (removed - needed);
        const float rw = std::fabs(means[i] - w[i]);
        const float rt = c.target_relief[i];
        const float b = rw < rt ? rw : rt - 2 * (rw - rt);
        credit[i] = a + 3 * b;
    }
    float sum = 0;
    for (int32_t i = 0; i < slice_count; ++i)
        sum += credit[i];

    if (!(c.best > 0))
        return 0;
    const float raw = sum * static_cast<float>(c.max_score) / c.best;
    return raw > 0 ? static_cast<int32_t>(raw) : 0;
}

void score_piece() { progress.piece_scores[play.piece_index] = piece_score(wood.wood_profile); }
