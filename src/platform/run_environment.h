#pragma once

#include <string>

// What the environment tells a run, so that tests and scripted runs can steer the game
// without a screen or a player:
//   KARVELON_DATA      the folder of Karvelon.dat and Vera.ttf (default /opt/Karvelon)
//   KARVELON_FIXED_DT  every FrameClock returns this many seconds per frame
//   KARVELON_SEED      the seed of the random generator instead of the clock
//   KARVELON_SCRIPT    a timed input script (platform/input_script.h)
// (KARVELON_HIGHSCORE_SERVER, the high-score server instead of the built-in one, belongs
// to the high-score client: online/highscore_server.h.)
// A value that is set but unusable raises an error naming the variable.

// The data folder, without a trailing slash.
std::string data_directory();

// A file of the data folder: data_file("Karvelon.dat").
std::string data_file(const char* name);

// The fixed frame step in seconds (0 to 0.2), or -1 when KARVELON_FIXED_DT is not set.
float fixed_frame_step();

// Seeds rand() with KARVELON_SEED, or with the current time in seconds.
void seed_random();
