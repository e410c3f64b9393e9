#pragma once

#include "graphics/label.h"
#include "turning/progress.h"
#include "turning/spring.h"

#include <string>

union SDL_Event;

// The row of target pieces that the briefing and the results share: a 3-D preview of each
// piece of the level with a label under it, scrolled by the pointer.
struct PieceRowState {
    // Scroll position of the row, following the pointer: its target is the pointer's x as
    // a fraction of the screen width, less one half. Never reset, so it carries over from
    // one screen to the next.
    Spring carousel;
    int32_t piece_count = 0;                             // pieces of the level shown
    Label piece_labels[max_pieces];                      // label i under piece i
    float target_profiles[max_pieces][slice_count] = {}; // each piece's target shape
};
extern PieceRowState piece_row;

// Takes the pieces of `level`: builds their target shapes and renders the label of each,
// label_text(i) for piece i.
void set_up_piece_row(const LevelSpec& level, std::string (*label_text)(int32_t piece));

// A pointer motion moves the carousel's target.
void piece_row_event(const SDL_Event& event);

// Advances the carousel by dt seconds.
void advance_piece_row(float dt);

// Where the label of piece i stands: its left edge (64 pixels left of the middle of the
// piece's preview, scrolled with the carousel) and the top of every label, three quarters
// down the screen. One preview's spacing is a sixth of the width.
float piece_label_left(int32_t piece);
int piece_label_top();

// Clears the screen and draws the previews in 3-D, then switches to the 2-D overlay and
// draws the labels under them.
void draw_piece_row();
