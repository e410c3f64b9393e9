#pragma once

#include <cstdlib>
#include <string>

// Runs a shell command with every file it writes limited to a few kilobytes, as on a
// nearly full disk: a write past the limit fails (the signal it would raise is ignored).
// The command's output is discarded. Returns the status std::system gives.
inline int run_on_a_nearly_full_disk(const std::string& command) {
    const std::string limited = "trap '' XFSZ; ulimit -f 16; exec " + command + " > /dev/null 2>&1";
    return std::system(limited.c_str());
}
