/*
 * Builds the player's data path from XDG_DATA_HOME when absolute, otherwise from HOME plus
 * .local/share, then appends the game's folder.
 */
#include "base/data_folder.h"

#include <cstdlib>

std::string game_data_folder() {
    const char* data_home = std::getenv("XDG_DATA_HOME");
    std::string base;
    if (data_home && data_home[0] == '/') {
        base = data_home;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !home[0])
            return "";
        base = std::string(home) + "/.local/share";
    }
    return base + "/karvelon";
}
