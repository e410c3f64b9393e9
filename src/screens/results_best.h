#pragma once

#include "base/rect.h"
#include "graphics/label.h"

#include <cstdint>
#include <optional>

// The level's personal best on the results screen: the best before this run, and "New
// best!" when this run's money beats it. The first finished run of a level has no best to
// beat, so it says so instead of cheering: the cheer is kept for a run that beats one.
struct PersonalBestLine {
    bool shown = false;
    std::optional<int32_t> best_before; // none: the level's first finished run
    int32_t money = 0;                  // what this run's pieces paid
    bool new_best = false;
    Label best_text, cheer_text;
};
extern PersonalBestLine personal_best_line;

// Whether a run that paid `money` beats the best before it (none: nothing to beat).
bool beats_best(std::optional<int32_t> best_before, int32_t money);

// The results screen shows the line from now on, for a run that paid `money`.
void show_personal_best(std::optional<int32_t> best_before, int32_t money);
// As the results screen opens: a new best shown is announced on standard output as
// "results: new best".
void announce_personal_best();
// The line is no longer shown (a replay's results show none).
void hide_personal_best();

// Where the line stands: right of the level's total, beside the verdict.
Rect personal_best_area();

// Draws the line into its area, when shown.
void draw_personal_best();
