#pragma once

#include "base/rect.h"
#include "graphics/label.h"
#include "graphics/texture.h"

#include <cstdint>

// The controls and pieces that several screens share. Each control is one function that
// returns its rectangle for the current screen size; its drawing and its click test both
// go through it, so a control is placed in one place only. A point on an edge of a
// rectangle is outside it.

// The back button in the bottom-left corner: 0 < x < 138, h - 74 < y < h. Its picture
// stands 10 pixels in from the left edge.
Rect back_button_area();
bool on_back_button(int x, int y);
// Drawn `slide` pixels lower than its place (sliding in or out at the bottom).
void draw_back_button(const Sprite& picture, float slide = 0);

// The continue button in the bottom-right corner: w - 170 < x < w, h - 74 < y < h.
Rect continue_button_area();
bool on_continue_button(int x, int y);
void draw_continue_button(const Sprite& picture, float slide = 0);

// The money counter at the top right, six digits, drawn `slide` pixels higher than its
// place (sliding in or out at the top).
void draw_money_counter(int32_t money, float slide = 0);

// A screen's title picture in the top-left corner.
void draw_title(const Sprite& title);

// A picture or a text with its top-left corner at (x, y) of the 2-D overlay.
void draw_sprite_at(const Sprite& sprite, float x, float y);
void draw_label_at(const Label& label, float x, float y);
