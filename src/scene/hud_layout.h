#pragma once

#include "base/rect.h"

// Where the controls of the 2-D overlay lie, shared by the drawing and the click tests
// of play and of the screens, so that each is placed once. All follow the current
// screen size; a point on an edge of a rectangle is outside it.

// The height of a button along the bottom edge, from its top to the bottom of the screen.
constexpr int bottom_button_height = 74;
// The picture of a bottom-left button stands this far in from the left edge; its hit area
// reaches the corner.
constexpr int bottom_left_picture_inset = 10;

// A button of this width in the bottom-left or bottom-right corner: 74 pixels high.
Rect bottom_left_button(int width);
Rect bottom_right_button(int width);

// Play's motor button (start or stop) in the bottom-left corner and shop button in the
// bottom-right corner, 138 x 74 each. They stay where they are while the HUD slides.
Rect motor_button_area();
Rect shop_button_area();

// The money counter at the top right: six digits of 20 x 32 pixels.
Rect money_counter_area();
