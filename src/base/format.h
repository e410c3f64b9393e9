#pragma once

#include <string>

// printf-style formatting for every composed message, path and label. The result
// holds at most 1023 characters; anything longer is cut there.
std::string format_string(const char* format, ...) __attribute__((format(printf, 1, 2)));
