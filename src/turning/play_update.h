#pragma once

#include <cstdint>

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
