#pragma once

#include <cstdint>

// The wood is a body of revolution held as a radius per slice: 512 slices of 0.1 world
// units along the lathe axis, slice i at x = 0.1 * i - 25.6. Radii are in profile units;
// one profile unit is 6 world units.
constexpr int32_t slice_count = 512;
constexpr float slice_length = 0.1f;
constexpr float piece_left_x = -25.6f;
constexpr float world_units_per_profile_unit = 6;

// One element of a shape: kind 1 is a sine bump, kind 2 a ramp, a negative kind ends a
// list and any other kind is skipped.
struct ProfileSegment {
    int32_t kind;
    int32_t first;     // first slice covered
    int32_t last;      // end of the range, exclusive
    float start_value; // value at `first` (a bump returns to it towards `last`)
    float end_value;   // value approached at `last` (a bump: value in the middle)
};

constexpr int32_t sine_bump = 1;
constexpr int32_t ramp = 2;
inline constexpr ProfileSegment end_of_segments{-1, 0, 0, 0, 0};

// Lowers `profile` wherever the segment lies below it; a segment never raises a profile,
// so overlapping segments combine by taking the lower value.
void carve_segment(float* profile, int32_t count, const ProfileSegment& segment);

// Carves every segment of a list, up to its terminator row.
void carve_segments(float* profile, int32_t count, const ProfileSegment* segments);

// The local mean of a profile around slice i: the weighted mean over slices i - 9 to
// i + 9 that lie inside 0..511, weight 1 - (0.1 k)^2 for offset k; 0 when the weights used
// sum to less than 0.0001. Sanding pulls towards it and the score measures relief with it.
constexpr int32_t mean_reach = 9;
float local_mean(const float* profile, int32_t i);

// The weights of local_mean, index k + 9 for offset k: worked out in double, used in
// single precision.
struct MeanWeights {
    float w[2 * mean_reach + 1];
};
inline constexpr MeanWeights make_mean_weights() {
    MeanWeights m{};
    for (int32_t k = -mean_reach; k <= mean_reach; ++k) {
        double d = 0.1 * k;
        m.w[k + mean_reach] = static_cast<float>(1.0 - d * d);
    }
    return m;
}
inline constexpr MeanWeights mean_weights = make_mean_weights();
static_assert(mean_weights.w[0] == 0.19f && mean_weights.w[mean_reach] == 1.0f);

// local_mean for every slice at once, equal to it slice by slice.
void local_means(const float* profile, float* out);
