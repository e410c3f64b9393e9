#pragma once

#include "graphics/label.h"
#include "graphics/texture.h"
#include "screens/screen_loop.h"
#include "turning/spring.h"

#include <cstdint>

// The scores of the level just played; true when the level was passed (its total reached
// the level's minimum score).
bool results_screen();

// Everything the results keep: the tally of the level just played and how far the
// overlay still has to slide in. Tests reset it by assigning a fresh one.
struct ResultsScreenState {
    int32_t level_total = 0;
    bool passed = false;
    bool continued = false; // the player goes on: the screen is done
    Spring results_slide;   // pixels
    FrameClock clock;
    Sprite title, continue_button, failed_stamp; // loaded on the first frame drawn
    Label verdict; // "Level passed" or "Level failed", above the total
};
extern ResultsScreenState results_state;

// Starts a visit for the current level: tallies its scores, renders the piece row and
// cheers a good total.
void enter_results_screen();

// What the screen does each frame.
extern const Screen results_loop;
