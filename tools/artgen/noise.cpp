/*
 * Hashes integer lattice coordinates into repeatable values in 0..1 and interpolates them into
 * smooth value noise that can wrap at a chosen period. fractal_noise sums several octaves of
 * value_noise, and Rng steps a linear congruential state and passes each new state through hash32
 * before handing it out.
 */
#include "noise.h"

#include <cmath>

uint32_t hash32(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

uint32_t hash3(int a, int b, uint32_t seed) {
    return hash32(static_cast<uint32_t>(a) * 0x9e3779b1u ^
                  hash32(static_cast<uint32_t>(b) * 0x85ebca77u ^ hash32(seed)));
}

float hash_unit(int a, int b, uint32_t seed) {
    // Only the top 24 bits are kept, so the float holds them exactly; scaling by 1/2^24 gives 0 up
    // to just under 1.
    return static_cast<float>(hash3(a, b, seed) >> 8) * (1.0f / 16777216.0f);
}

static int wrap(int v, int period) {
    // A period of zero or less turns wrapping off, which failed_stamp relies on by passing 0.
    if (period <= 0) {
        return v;
    }
    // C++ % keeps the sign of v, so -1 % 4 is -1, and adding the period turns it into 3.
    int m = v % period;
    return m < 0 ? m + period : m;
}

float value_noise(float x, float y, int period_x, int period_y, uint32_t seed) {
    float fx = std::floor(x);
    float fy = std::floor(y);
    int ix = static_cast<int>(fx);
    int iy = static_cast<int>(fy);
    float tx = x - fx;
    float ty = y - fy;
    // Smoothstep easing: the slope is zero at each lattice point, so adjacent cells join without a
    // visible crease.
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    int x0 = wrap(ix, period_x), x1 = wrap(ix + 1, period_x);
    int y0 = wrap(iy, period_y), y1 = wrap(iy + 1, period_y);
    float a = hash_unit(x0, y0, seed), b = hash_unit(x1, y0, seed);
    float c = hash_unit(x0, y1, seed), d = hash_unit(x1, y1, seed);
    float top = a + (b - a) * tx;
    float bottom = c + (d - c) * tx;
    return top + (bottom - top) * ty;
}

float fractal_noise(float x, float y, int period_x, int period_y, int octaves, uint32_t seed) {
    float sum = 0, amplitude = 0.5f, total = 0;
    for (int i = 0; i < octaves; ++i) {
        // Each octave gets its own seed offset, so it draws from a different lattice rather than a
        // scaled copy of the first.
        sum += amplitude * value_noise(x, y, period_x, period_y, seed + 101u * i);
        total += amplitude;
        x *= 2;
        y *= 2;
        // Doubling the period with the frequency keeps every octave tiling over the same span; a
        // period of 0 stays 0.
        period_x *= 2;
        period_y *= 2;
        amplitude *= 0.5f;
    }
    // Dividing by the summed amplitudes brings the result back to about 0..1 for any octave count.
    return sum / total;
}

uint32_t Rng::next() {
    state = state * 1664525u + 1013904223u;
    return hash32(state);
}

float Rng::unit() {
    return static_cast<float>(next() >> 8) * (1.0f / 16777216.0f);
}
