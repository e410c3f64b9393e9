#include "turning/profile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

void carve_segment(float* profile, int32_t count, const ProfileSegment& segment) {
    if (segment.kind != sine_bump && segment.kind != ramp)
        return;
    const int32_t first = segment.first, last = segment.last;
    const float span = segment.end_value - segment.start_value;
    for (int32_t i = first < 0 ? 0 : first; i < last && i < count; ++i) {
        float v;
        if (segment.kind == sine_bump) {
            float t = static_cast<float>(std::numbers::pi * (i - first) / (last - first));
            v = segment.start_value + std::sin(t) * span;
        } else {
            float f = static_cast<float>(i - first) / static_cast<float>(last - first);
            v = segment.start_value + f * span;
        }
        if (v < profile[i])
            profile[i] = v;
    }
}

void carve_segments(float* profile, int32_t count, const ProfileSegment* segments) {
    for (const ProfileSegment* s = segments; s && s->kind >= 0; ++s)
        carve_segment(profile, count, *s);
}

float local_mean(const float* profile, int32_t i) {
    float sum = 0, weight = 0;
    for (int32_t k = -mean_reach; k <= mean_reach; ++k) {
        int32_t j = i + k;
        if (j < 0 || j >= slice_count)
            continue;
        sum += mean_weights.w[k + mean_reach] * profile[j];
        weight += mean_weights.w[k + mean_reach];
    }
    return weight < 0.0001f ? 0 : sum / weight;
}

namespace {
// Sum of the weights that local_mean uses at each slice, added in the same order.
struct WeightSums {
    float at[slice_count];
};
constexpr WeightSums make_weight_sums() {
    WeightSums s{};
    for (int32_t i = 0; i < slice_count; ++i) {
        float weight = 0;
        for (int32_t k = -mean_reach; k <= mean_reach; ++k)
            if (i + k >= 0 && i + k < slice_count)
                weight += mean_weights.w[k + mean_reach];
        s.at[i] = weight;
    }
    return s;
}
constexpr WeightSums weight_sums = make_weight_sums();
} // namespace

void local_means(const float* profile, float* out) {
    // Zeros beyond both ends add nothing to a sum, so every slice can take all nineteen
    // terms in the same order as local_mean. Four neighbouring slices are worked out side
    // by side, each lane doing exactly the operations local_mean does for its slice.
    // Every slice weighs at least itself, so no weight sum is ever near 0.
    typedef float lanes __attribute__((vector_size(16)));
    static_assert(slice_count % 16 == 0);
    float padded[slice_count + 2 * mean_reach];
    std::fill(padded, padded + mean_reach, 0.0f);
    std::copy(profile, profile + slice_count, padded + mean_reach);
    std::fill(padded + mean_reach + slice_count, padded + 2 * mean_reach + slice_count, 0.0f);

    // Sixteen slices a pass, in four independent chains, so the adds overlap.
    for (int32_t i = 0; i < slice_count; i += 16) {
        lanes sum[4] = {};
#pragma GCC unroll 19
        for (int32_t k = 0; k < 2 * mean_reach + 1; ++k) {
            const float w = mean_weights.w[k];
            const lanes weight = {w, w, w, w};
            for (int32_t j = 0; j < 4; ++j) {
                lanes p;
                std::memcpy(&p, padded + i + 4 * j + k, sizeof p);
                sum[j] += weight * p;
            }
        }
        for (int32_t j = 0; j < 4; ++j) {
            lanes weight;
            std::memcpy(&weight, weight_sums.at + i + 4 * j, sizeof weight);
            sum[j] /= weight;
            std::memcpy(out + i + 4 * j, &sum[j], sizeof sum[j]);
        }
    }
}
