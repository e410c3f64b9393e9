#include "turning/random.h"

#include <cmath>
#include <cstdlib>

float random_range_of(float lo, float hi, int draw) {
    // In double, so that the draw keeps all 31 bits before the scaling.
    double unit = static_cast<double>(draw) * (1.0 / 2147483648.0);
    float r = static_cast<float>(lo + (static_cast<double>(hi) - lo) * unit);
    // The top draws round up to hi in single precision; the range stays open at hi.
    if (hi > lo && r >= hi)
        r = std::nextafter(hi, lo);
    return r;
}

float random_range(float lo, float hi) {
    return random_range_of(lo, hi, std::rand());
}
