#pragma once

#include "screens/screen_loop.h"

// Plays the current level: resets what a level starts from, then runs frames (events,
// the play update, the scene, the HUD) until the level is over, and silences it. The
// caller reads controls.quit_requested to know whether the player left for the menu.
void play_level();

// Opens the shop in the middle of a level and puts play back as it was afterwards: the
// motor's hum, the tool (which the shop may have changed), the level's music and the
// sliding HUD. Reached by the shop button and by walking out through the door.
void open_shop_from_play();

// What play keeps of its own between frames: its clock, which carries over from level to
// level. Tests reset it by assigning a fresh one.
struct PlayLoopState {
    FrameClock clock;
};
extern PlayLoopState play_loop_state;

// What play does each frame: the player's input, the play update, the scene and the HUD;
// done once the level is over (the frame that ends it is still drawn and shown).
extern const Screen play_loop;
