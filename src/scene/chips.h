#pragma once

// Draws the flying wood chips as points, fading from opaque to half transparent over
// their two seconds.
void draw_chips();
