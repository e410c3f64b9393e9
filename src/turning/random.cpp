#include "turning/random.h"

#include <cmath>

namespace {

uint32_t next32(ParticleRandom& random) {
    const uint64_t old = random.state;
    random.state = old * 6364136223846793005ULL + random.increment;
    const uint32_t xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    const uint32_t rot = static_cast<uint32_t>(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}
} // namespace

void seed_particle_random(ParticleRandom& random, uint64_t seed) {
    random.state = 0;
    random.increment = (seed << 1u) | 1u;
    next32(random);
    random.state += seed ^ 0x9e3779b97f4a7c15ULL;
    next32(random);
}

int32_t random_draw(ParticleRandom& random) {
    return static_cast<int32_t>(next32(random) >> 1);
}

float random_range_of(float lo, float hi, int draw) {
    // In double, so that the draw keeps all 31 bits before the scaling.
    double unit = static_cast<double>(draw) * (1.0 / 2147483648.0);
    float r = static_cast<float>(lo + (static_cast<double>(hi) - lo) * unit);
    // The top draws round up to hi in single precision; the range stays open at hi.
    if (hi > lo && r >= hi)
        r = std::nextafter(hi, lo);
    return r;
}

float random_range(ParticleRandom& random, float lo, float hi) {
    return random_range_of(lo, hi, random_draw(random));
}
