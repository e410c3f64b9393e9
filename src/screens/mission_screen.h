#pragma once

#include "graphics/label.h"
#include "graphics/texture.h"
#include "screens/screen_loop.h"

// The briefing of the current level, until the player continues.
void mission_screen();

// Everything the briefing keeps. Tests reset it by assigning a fresh one.
struct MissionScreenState {
    bool continued = false; // the player goes on to play: the screen is done
    Label briefing;         // the level's briefing with its time limit and minimum score
    FrameClock clock;
    Sprite title, continue_button; // loaded on the first frame drawn
};
extern MissionScreenState mission_state;

// Starts a visit for the current level: renders the briefing and the piece row.
void enter_mission_screen();

// What the screen does each frame.
extern const Screen mission_loop;
