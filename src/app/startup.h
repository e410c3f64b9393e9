#pragma once

// Brings the game up, in this order: the sound server's media role, the command line
// ("-window" for a 1024 x 768 window; "-noshaders" and anything else change nothing), the
// banner, the pack index, the settings, the random seed, SDL, the window and its GL
// context, the paused audio device, the caption, the fixed GL state, the font, the shared
// models and sounds, and at last the sound itself. Everything loaded here stays for the
// whole run. Raises the error of whatever cannot be brought up.
void start_up(int argc, char** argv);
