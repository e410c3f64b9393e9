#pragma once

#include "online/highscore_protocol.h"

// The high-score server the game talks to: KARVELON_HIGHSCORE_SERVER ("host[:port]") when
// it is set, so that tests talk only to a server of their own; else the one the build
// names. Raises std::runtime_error naming the variable when its value is no host[:port].
// Start-up calls it once, so that a wrong value stops the game before it begins.
HostPort highscore_server();
