#pragma once

#include "base/vec3.h"

#include <cstdint>

// The centre of the room's "smoke" outlet, where the room puffs its smoke; handed in when
// the room model is loaded.
extern vec3 room_smoke_point;

// Puts every part of the simulation back as a fresh process has it: progress, wood, tools,
// play, controls, the score cache, the game session and the particles. The hooks and the room's smoke point
// stay as installed.
void reset_turning_state();

// Resets what a level starts from and mounts its first piece; the tool slots, money,
// camera angles, look_x, pan_velocity and the walking position carry over.
void reset_level();

// Switches the lathe motor on or off.
void toggle_motor();

// Advances the play state by one frame of dt seconds (limited to 0 to 0.2 s). Sets
// level_over when the level ends.
void play_update(float dt);

// Pays the current piece's score into the money, with a coin sound.
void pay_piece();

// Whether the current level has a piece at this index.
bool level_has_piece(int32_t index);
