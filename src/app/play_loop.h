#pragma once

// Plays the current level: resets what a level starts from, then runs frames (events,
// the play update, the scene, the HUD) until the level is over, and silences it. The
// caller reads controls.quit_requested to know whether the player left for the menu.
void play_level();

// The shop screen in the middle of a level, then the level's music again. The simulation
// opens and closes the visit around it (begin_shop_visit, end_shop_visit): the shop
// button as an action of the frame, the walker at the door in the play update.
void open_shop_from_play();
