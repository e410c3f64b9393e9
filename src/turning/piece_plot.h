#pragma once

#include "turning/profile.h"
#include "turning/progress.h"
#include "turning/targets.h"

#include <cstdint>

struct SimulationState;

// Where a piece's score was lost, slice by slice: what the results draw under each piece.
// It is worked out from the very per-slice credits that make the score.

struct PlotSlice {
    float target = 0;      // the target's radius, profile units
    float cut = 0;         // the wood's radius as the piece was left
    float points_lost = 0; // score points this slice cost: 0 where it is as good as it gets
    float badness = 0;     // 0 (good) to 1 (bad), for its colour
};

struct PiecePlot {
    PlotSlice slices[slice_count];
    float start_radius = 0; // the blank's radius, the top of the plot
    int32_t score = 0;      // the score the slices add up to
    int32_t max_score = 0;
    // The piece's score was lost whole although its wood would earn some: it blew up, or
    // the last tool broke on it. Every slice is lost then.
    bool forfeited = false;
};

// The plot of `piece` whose wood was left as `cut` (null: the piece never came onto the
// lathe, so its blank stands untouched) and was paid `paid_score`.
//
// A slice's badness is the share of its own best credit that it lost, or, where a slice
// has little to earn (little to remove, a smooth stretch), what it lost against an
// average slice's best: so cutting where nothing was to go shows, however cheap the
// slice.
void build_piece_plot(const PieceSpec& piece, const float* cut, int32_t paid_score,
                      PiecePlot& plot);

// The wood of each piece of the level as it was left when it was done with (paid, blown
// up, or the level ended on it), for the results.
struct LeftPieces {
    float profiles[max_pieces][slice_count] = {};
};

// Keeps the wood of the piece on the lathe as the piece is done with.
void keep_finished_piece(SimulationState& sim);

// The wood of piece `index` of the level as it was left: a kept one, the one still on the
// lathe, or null for a piece the level never reached.
const float* piece_as_left(const SimulationState& sim, int32_t index);
