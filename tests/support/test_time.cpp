/*
 * Scales test time limits by one factor, read once from the environment or taken from the build's
 * default, and polls conditions against a scaled deadline.
 */
#include "support/test_time.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>

#ifndef KARVELON_TEST_TIME_FACTOR_DEFAULT
#define KARVELON_TEST_TIME_FACTOR_DEFAULT 1
#endif

double time_factor() {
    // Computed on the first call only; if the value is bad that call throws, and since the static
    // is then left uninitialised, a later call tries again.
    static const double factor = [] {
        const char* text = std::getenv("KARVELON_TEST_TIME_FACTOR");
        if (!text || !*text)
            return double(KARVELON_TEST_TIME_FACTOR_DEFAULT);
        char* end = nullptr;
        double value = std::strtod(text, &end);
        // The end check rejects trailing text such as "2x"; isfinite rejects inf and nan.
        if (*end != '\0' || !std::isfinite(value) || value < 0.1 || value > 1000)
            throw std::runtime_error(std::string("KARVELON_TEST_TIME_FACTOR is not a number "
                                                 "from 0.1 to 1000: ") +
                                     text);
        return value;
    }();
    return factor;
}

std::chrono::milliseconds scaled(std::chrono::milliseconds limit) {
    // Rounds to the nearest millisecond: 3 ms at factor 0.5 gives 1.5, which rounds to 2.
    return std::chrono::milliseconds(std::llround(double(limit.count()) * time_factor()));
}

timeval scaled_timeval(std::chrono::milliseconds limit) {
    const long long ms = scaled(limit).count();
    // 2500 ms becomes 2 s and 500000 µs.
    return timeval{time_t(ms / 1000), suseconds_t(ms % 1000 * 1000)};
}

bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit,
                std::chrono::milliseconds pause) {
    const auto until = std::chrono::steady_clock::now() + scaled(limit);
    while (std::chrono::steady_clock::now() < until) {
        if (done())
            return true;
        std::this_thread::sleep_for(pause);
    }
    // One more check after the deadline, so a condition that came true during the last sleep still
    // counts.
    return done();
}
