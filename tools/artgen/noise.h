#pragma once

#include <cstdint>

// Deterministic pseudo-random numbers and tileable value noise: the same seed always
// gives the same pictures, on every machine.
uint32_t hash32(uint32_t x);
uint32_t hash3(int a, int b, uint32_t seed);
float hash_unit(int a, int b, uint32_t seed); // 0..1

// Value noise on an integer lattice that wraps every period cells in x and y.
float value_noise(float x, float y, int period_x, int period_y, uint32_t seed);
// Sum of octaves, each twice the frequency and half the amplitude; result about 0..1.
float fractal_noise(float x, float y, int period_x, int period_y, int octaves, uint32_t seed);

struct Rng {
    uint32_t state;
    explicit Rng(uint32_t seed) : state(seed * 2654435761u + 1) {}
    uint32_t next();
    float unit(); // 0..1
    float range(float lo, float hi) { return lo + (hi - lo) * unit(); }
};
