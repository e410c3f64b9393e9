#pragma once

#include <chrono>
#include <functional>
#include <sys/time.h>

// How much longer than a plain build a run may take: builds with sanitizers run several
// times slower, and a loaded machine slower still, so every time limit a test sets (a
// child's run, a server's start, a socket's wait, a polling loop) is multiplied by this.
// KARVELON_TEST_TIME_FACTOR (a number from 0.1 to 1000) sets it; otherwise it is the
// build's own (1, or 4 for sanitizer builds).
double time_factor();

// A time limit after the factor. Every limit a test sets goes through here, written as
// the time a plain build on an idle machine would be given.
std::chrono::milliseconds scaled(std::chrono::milliseconds limit);

// The same, as the timeval of SO_RCVTIMEO and SO_SNDTIMEO.
timeval scaled_timeval(std::chrono::milliseconds limit);

// Asks `done` every `pause` until it holds or the limit (after the factor) has passed;
// whether it held at the end.
bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit,
                std::chrono::milliseconds pause = std::chrono::milliseconds(10));
