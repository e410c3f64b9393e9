#pragma once

#include <string>

// The replay that "--replay FILE" asks to show instead of the game; empty for a game.
extern std::string replay_to_show;

// Brings the game up, in this order: the sound server's media role, the command line
// ("-window" for a 1024 x 768 window; "--replay FILE" to show a replay, which is checked
// right after the settings are read; "-noshaders" and anything else change nothing), the
// banner, the pack index, the settings, the random seed, SDL, the window and its GL
// context, the paused audio device, the caption, the fixed GL state, the font, the shared
// models and sounds, and at last the sound itself. Everything loaded here stays for the
// whole run. Raises the error of whatever cannot be brought up.
void start_up(int argc, char** argv);
