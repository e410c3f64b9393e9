#include "base/format.h"

#include <cstdarg>
#include <cstdio>

std::string format_string(const char* format, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n < 0)
        return std::string();
    // vsnprintf stops at the buffer's end and still terminates it.
    return std::string(buffer);
}
