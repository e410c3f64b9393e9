#pragma once

// Draws the flying wood chips as points, fading from opaque to half transparent over
// their two seconds.
struct SimulationState;

void draw_chips(const SimulationState& sim);
