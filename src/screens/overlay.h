#pragma once

#include "graphics/texture.h"

// Pieces of a screen's 2-D overlay that may slide by fractions of a pixel, drawn with
// their top-left corner at (x, y).

// The lowest `digits` digits of the value, as the money counter shows it.
void draw_number_at(int value, int digits, float x, float y);

// A picture sliding in or out.
void draw_sliding_sprite(const Sprite& sprite, float x, float y);
