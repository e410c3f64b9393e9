#pragma once

#include <string>
#include <vector>

// What the environment tells a run, so that tests and scripted runs can steer the game
// without a screen or a player:
//   KARVELON_DATA      the folder of Karvelon.dat and Vera.ttf (default: the installed data
//                      folder, then /opt/Karvelon)
//   KARVELON_FIXED_DT  every FrameClock returns this many seconds per frame
//   KARVELON_SEED      the seed of the random generator instead of the clock
//   KARVELON_SCRIPT    a timed input script (platform/input_script.h)
// (KARVELON_HIGHSCORE_SERVER, the high-score server instead of the built-in one, belongs
// to the high-score client: online/highscore_server.h.)
// A value that is set but unusable raises an error naming the variable.

// The data folder, without a trailing slash: KARVELON_DATA when it is set, else the first
// of data_search_places() that holds Karvelon.dat. Throws when none does.
std::string data_directory();

// Where the game looks for its data when KARVELON_DATA is not set: the data folder of the
// installation it was built for, the same folder under the prefix the game was really
// installed to (when it was installed elsewhere), then /opt/Karvelon of old installs.
std::vector<std::string> data_search_places();

// The first of places that holds Karvelon.dat; throws an error that names every place it
// looked in when none does.
std::string find_data_directory(const std::vector<std::string>& places);

// A file of the data folder: data_file("Karvelon.dat").
std::string data_file(const char* name);

// The fixed frame step in seconds (0 to 0.2), or -1 when KARVELON_FIXED_DT is not set.
float fixed_frame_step();

// Seeds rand() with KARVELON_SEED, or with the current time in seconds.
void seed_random();
