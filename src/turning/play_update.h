#pragma once

#include "base/vec3.h"

#include <cstdint>
#include <vector>

struct SimulationState;

// The centre of the room's "smoke" outlet, where the room puffs its smoke; handed in when
// the room model is loaded. A constant of the room, not of a game.
extern vec3 room_smoke_point;

// Resets what a level starts from and mounts its first piece; the tool slots, money,
// camera angles, look_x, pan_velocity and the walking position carry over.
void reset_level(SimulationState& sim);

// Switches the lathe motor on or off.
void toggle_motor(SimulationState& sim);

// Advances the play state by dt seconds (limited to 0 to 0.2 s). Sets level_over when the
// level ends. `visit_inside`: the purchases of a visit at the shop door made inside the
// update (replays made before fixed steps); without it a visit at the door stays open
// after the step.
void play_update(SimulationState& sim, float dt, const std::vector<int8_t>* visit_inside = nullptr);

// Pays the current piece's score into the money, with a coin sound.
void pay_piece(SimulationState& sim);

// Whether the current level has a piece at this index.
bool level_has_piece(const SimulationState& sim, int32_t index);
