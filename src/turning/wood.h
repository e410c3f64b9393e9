#pragma once

#include "turning/profile.h"
#include "turning/targets.h"

#include <cstdint>

struct SimulationState;

// The wood on the lathe and the tool against it.
struct WoodState {
    float wood_profile[slice_count] = {}; // only ever decreases within a piece
    float target_profile[slice_count] = {};
    float profile_before_cut[slice_count] = {}; // scratch of one cutting step
    float tool_x = 0;                           // along the axis, world units
    bool cutting = false;                       // the tool is engaged on the wood
};

// The piece being turned: piece `piece_index` of the current level.
const PieceSpec& current_piece(const SimulationState& sim);

// Mounts the current piece: the blank comes down from above, the motor is off.
void start_piece(SimulationState& sim);

// First wood slice under the selected blade (may lie outside the piece).
int32_t blade_left_slice(const SimulationState& sim);

// Tool level at which the blade edge just touches `profile`; -100 when no blade slice
// lies over the wood.
float contact_height(const SimulationState& sim, const float* profile, int32_t left);

// One frame of cutting (dt at most 0.2 s).
void cutting_step(SimulationState& sim, float dt);

// The piece has been cut through.
void explode_piece(SimulationState& sim);
