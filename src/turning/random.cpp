#include "turning/random.h"

#include <cstdlib>

float random_range(float lo, float hi) {
    // In double, so that rand() keeps all 31 bits before the scaling.
    double unit = static_cast<double>(std::rand()) * (1.0 / 2147483648.0);
    return static_cast<float>(lo + (static_cast<double>(hi) - lo) * unit);
}
