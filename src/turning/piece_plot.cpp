/*
 * Turns a piece's target, the wood as it was left and what it was paid into a slice-by-slice plot
 * of points lost and badness. It uses the same score cache and credits that produce the score.
 * Finished profiles are copied into left_pieces by piece index, so the results can plot them
 * later.
 */
#include "turning/piece_plot.h"

#include "turning/play_state.h"
#include "turning/scoring.h"
#include "turning/simulation_state.h"
#include "turning/wood.h"

#include <algorithm>
#include <cstring>

void build_piece_plot(const PieceSpec& piece, const float* cut, int32_t paid_score,
                      PiecePlot& plot) {
    float target[slice_count];
    build_target_profile(piece, target);
    float blank[slice_count];
    if (!cut) {
        std::fill(std::begin(blank), std::end(blank), piece.start_radius);
        cut = blank;
    }

    ScoreCache cache;
    prepare_score_cache(piece, target, cache);
    float credit[slice_count];
    slice_credits(cache, cut, credit);

    plot.start_radius = piece.start_radius;
    plot.max_score = piece.max_score;
    plot.score = score_from_credits(cache, credit);
    // A zero payment on wood that would earn something marks the piece forfeited, and every slice
    // then counts its whole best as lost.
    plot.forfeited = paid_score == 0 && plot.score > 0;

    // Points per unit of credit; a target with nothing to earn has no points to lose.
    const float points = cache.best > 0 ? static_cast<float>(piece.max_score) / cache.best : 0;
    const float average_best = cache.best / static_cast<float>(slice_count);
    for (int32_t i = 0; i < slice_count; ++i) {
        PlotSlice& s = plot.slices[i];
        s.target = target[i];
        s.cut = cut[i];
        const float lost =
            plot.forfeited ? cache.slice_best[i] : std::max(0.0f, cache.slice_best[i] - credit[i]);
        s.points_lost = lost * points;
        // Example: a slice best of 0.1 against an average best of 2 puts the stake at 2, so a loss
        // of 1 gives a badness of 0.5.
        const float stake = std::max(cache.slice_best[i], average_best);
        if (plot.forfeited)
            s.badness = 1;
        else if (stake > 0)
            s.badness = std::min(1.0f, lost / stake);
        else
            s.badness = lost > 0 ? 1.0f : 0.0f;
    }
}

void keep_finished_piece(SimulationState& sim) {
    if (sim.play.piece_index >= 0 && sim.play.piece_index < max_pieces)
        std::memcpy(sim.left_pieces.profiles[sim.play.piece_index], sim.wood.wood_profile,
                    sizeof sim.wood.wood_profile);
}

const float* piece_as_left(const SimulationState& sim, int32_t index) {
    // Pieces after the one on the lathe have not been reached, so they give null.
    if (index < 0 || index >= max_pieces || index > sim.play.piece_index)
        return nullptr;
    return index == sim.play.piece_index ? sim.wood.wood_profile : sim.left_pieces.profiles[index];
}
