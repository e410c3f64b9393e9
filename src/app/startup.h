#pragma once

#include <string>

// The replay that "--replay FILE" asks to show instead of the game; empty for a game.
extern std::string replay_to_show;

// Brings the game up, in this order: the hooks between the layers, the sound server's
// media role, the command line ("-window" for a window; "--size WxH" for its size;
// "--replay FILE" to show a replay; "-noshaders" and anything else change nothing), the
// banner, the pack index, the settings, the replay's check (before any window opens), the
// window's size, the random seed, the high-score server's name, SDL, the window and its GL
// context, the paused audio device and its volumes, the caption, the fixed GL state, the
// font, the models the main menu shows, and at last the sound itself. The room and the
// sounds of play follow a piece a frame once the first frame is on the screen (see
// finish_start_up).
// Everything loaded stays for the whole run. Raises the error of whatever cannot be
// brought up.
void start_up(int argc, char** argv);

// Loads at once whatever start-up left for later and has not loaded yet: a game needs
// the room and its sounds from its first screen on.
void finish_start_up();
