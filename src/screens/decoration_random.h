#pragma once

#include <cstdint>

// The random numbers of the screens' decoration (the shop's smoke). The screens draw from
// a generator of their own, never from the one the simulation draws from, so that
// nothing a screen shows shifts what play does next. Tests reset it by assigning a fresh
// one.
struct DecorationRandom {
    uint64_t state = 0x853c49e6748fea9bULL;
};
extern DecorationRandom decoration_random;

// A float in [lo, hi) from the decoration's generator.
float decoration_range(float lo, float hi);
