#pragma once

#include <string>

// The folder where the game keeps what it writes for the player (replays, the records
// database): ${XDG_DATA_HOME:-~/.local/share}/karvelon. A relative XDG_DATA_HOME counts as
// unset, as the XDG rules say. "" when neither XDG_DATA_HOME nor HOME names a folder.
std::string game_data_folder();
