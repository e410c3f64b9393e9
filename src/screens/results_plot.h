#pragma once

#include "base/rect.h"
#include "turning/piece_plot.h"
#include "turning/progress.h"

#include <cstdint>
#include <vector>

// Under each piece of the results, where its score was lost: the target and the wood as
// it was left along the piece, the gap between them and a strip along the bottom coloured
// from green (as good as it gets) through yellow to red (all lost).

struct ResultsPlotState {
    int32_t count = 0; // pieces of the level plotted
    PiecePlot plots[max_pieces];
    std::vector<float> vertices; // the frame's drawing, kept to save allocating each frame
};
extern ResultsPlotState results_plots;

// Works out the plot of every piece of `level` from the wood each was left as and the
// score it was paid.
void set_up_results_plots(const LevelSpec& level);

// The plot of piece i: under its label, centred under its preview and scrolled with it,
// a little narrower than one preview's spacing.
RectF results_plot_area(int32_t piece);

// The colour of a badness from 0 (green) through yellow to 1 (red).
struct PlotColour {
    float r, g, b;
};
PlotColour badness_colour(float badness);

// Draws every plot (2-D overlay).
void draw_results_plots();
