#pragma once

#include <cstdint>

// The random numbers of the simulation's decoration (chips and smoke). Nothing the score
// depends on draws from here. The generator belongs to the simulation alone, so that a
// game replayed from the same seed throws the same chips; screens keep generators of
// their own.

// A permuted congruential generator (PCG32, XSH-RR): small, fast and the same on every
// build, unlike the C library's rand().
struct ParticleRandom {
    uint64_t state = 0x853c49e6748fea9bULL;
    uint64_t increment = 0xda3e39cb94b95bdbULL;
};

// Starts the generator's sequence from a seed (a game's seed mixed with the level).
void seed_particle_random(ParticleRandom& random, uint64_t seed);

// The next draw, 0 .. 2^31 - 1.
int32_t random_draw(ParticleRandom& random);

// lo + (hi - lo) * draw / 2^31: a float in [lo, hi). A test random_range(0, 1 / dt) < c
// fires with probability c * dt in a frame.
float random_range(ParticleRandom& random, float lo, float hi);

// The same for a given draw (0 .. 2^31 - 1).
float random_range_of(float lo, float hi, int draw);
