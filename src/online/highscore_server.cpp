/*
 * Reads KARVELON_HIGHSCORE_SERVER, treating an unset one as empty, and picks the server with
 * choose_highscore_server.
 */
#include "online/highscore_server.h"

#include "online/highscore_config.h"

#include <cstdlib>

HostPort highscore_server() {
    const char* value = std::getenv("KARVELON_HIGHSCORE_SERVER");
    return choose_highscore_server(value ? value : "", highscore_host());
}
