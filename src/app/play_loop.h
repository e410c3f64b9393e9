#pragma once

#include "screens/screen_loop.h"

// Plays the current level: resets what a level starts from, then runs frames (events,
// the play update, the scene, the HUD) until the level is over, and silences it. The
// caller reads controls.quit_requested to know whether the player left for the menu.
void play_level();

// The shop screen in the middle of a level, then the level's music again. The visit is
// open around it (the shop button's action, or the walker at the door in the step before);
// the caller closes it with the shop_close action.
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
