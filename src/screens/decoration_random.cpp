#include "screens/decoration_random.h"

#include "turning/random.h"

DecorationRandom decoration_random;

namespace {
// The next draw of 31 bits: a 64-bit linear congruential step, its top bits taken.
int next_draw() {
    uint64_t& s = decoration_random.state;
    s = s * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<int>(s >> 33);
}
} // namespace

float decoration_range(float lo, float hi) {
    return random_range_of(lo, hi, next_draw());
}
