#include "scene/wood_rings.h"

#include "scene/wood_render.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// How far forward one ring looks for the next: a band never spans more rings than this,
// which bounds the search on a piece seen from far away at a cost of a ring or so.
constexpr int32_t longest_reach = 128;

float length3(float x, float y, float z) {
    return std::sqrt(x * x + y * y + z * z);
}

} // namespace

int32_t band_rings(const float* profile, int32_t n, int32_t* out) {
    if (n < 1)
        return 0;
    if (n == 1) {
        out[0] = 0;
        return 1;
    }
    WoodBand bands[slice_count];
    const int32_t band_count = wood_bands(profile, std::min(n, slice_count), bands);
    int32_t count = 0;
    out[count++] = 0;
    for (int32_t i = 0; i < band_count; ++i)
        if (bands[i].b != out[count - 1])
            out[count++] = bands[i].b;
    return count;
}

void ring_tolerances(const RingView& view, const float* profile, const int32_t* slices,
                     int32_t count, float pixels, float* out) {
    const float* m = view.modelview;
    const float* p = view.projection;
    // The ring's plane is spanned by the model's y and z axes, seen in eye space.
    const float ey[3] = {m[4], m[5], m[6]}, ez[3] = {m[8], m[9], m[10]};
    const float axis_scale = std::max(length3(ey[0], ey[1], ey[2]), length3(ez[0], ez[1], ez[2]));
    // How far towards the eye a ring reaches beyond its centre, per unit of radius.
    const float depth_reach = std::sqrt(ey[2] * ey[2] + ez[2] * ez[2]);
    // Pixels per eye-space unit at unit depth (perspective) or everywhere (orthographic).
    const float focal =
        std::max(std::fabs(p[0]) * 0.5f * view.width, std::fabs(p[5]) * 0.5f * view.height);
    const bool perspective = std::fabs(p[11]) > 1e-6f;
    for (int32_t i = 0; i < count; ++i) {
        const float x = slice_length * static_cast<float>(slices[i]);
        const float cx = m[0] * x + m[12], cy = m[1] * x + m[13], cz = m[2] * x + m[14];
        const float radius = world_units_per_profile_unit * profile[slices[i]];
        float scale = focal; // pixels per eye-space unit
        if (perspective) {
            // A displacement d at eye-space depth z and distance r from the eye moves its
            // projection by at most focal * d * r / z^2 (r / z is 1 on the view's axis
            // and grows towards the corners of the screen).
            const float nearest = -cz - radius * depth_reach;
            const float farthest = length3(cx, cy, cz) + radius * axis_scale;
            if (!(nearest > 1e-3f)) {
                out[i] = 0;
                continue;
            }
            scale = focal * farthest / (nearest * nearest);
        }
        const float units = scale * axis_scale * world_units_per_profile_unit;
        out[i] = units > 0 ? pixels / units : 0;
    }
}

int32_t simplify_rings(const float* profile, int32_t n, const int32_t* slices,
                       const float* tolerance, int32_t count, float normal_tolerance,
                       int32_t* kept) {
    if (count <= 2) {
        std::copy(slices, slices + count, kept);
        return count;
    }
    // Each ring's normal leans with the fall of the profile around it; a band shades
    // between the normals at its ends, so a ring left out must have about the normal the
    // band gives it there. The lean of a normal is atan(6 x fall), which never changes
    // faster than 6 times the fall.
    float fall[slice_count];
    for (int32_t i = 0; i < count; ++i)
        fall[i] = profile_slope(profile, n, slices[i]);
    const float fall_tolerance = normal_tolerance / world_units_per_profile_unit;

    // The fewest bands that reach ring b, and the ring the last of them starts at.
    constexpr int32_t unreached = std::numeric_limits<int32_t>::max();
    constexpr float infinity = std::numeric_limits<float>::infinity();
    int32_t fewest[slice_count], from[slice_count];
    std::fill(fewest, fewest + count, unreached);
    fewest[0] = 0;
    from[0] = -1;
    for (int32_t a = 0; a + 1 < count; ++a) {
        if (fewest[a] == unreached)
            continue;
        const float xa = static_cast<float>(slices[a]), pa = profile[slices[a]], fa = fall[a];
        // The rates of change from ring a, of the radius and of the fall, that pass within
        // tolerance of every ring between a and b: a wedge of lines from ring a each.
        float low = -infinity, high = infinity;
        float fall_low = -infinity, fall_high = infinity;
        const int32_t last = std::min(count - 1, a + longest_reach);
        for (int32_t b = a + 1; b <= last; ++b) {
            const float run = static_cast<float>(slices[b]) - xa;
            const float pb = profile[slices[b]], fb = fall[b];
            const float rate = (pb - pa) / run, fall_rate = (fb - fa) / run;
            if (rate >= low && rate <= high && fall_rate >= fall_low && fall_rate <= fall_high &&
                fewest[a] + 1 < fewest[b]) {
                fewest[b] = fewest[a] + 1;
                from[b] = a;
            }
            low = std::max(low, (pb - tolerance[b] - pa) / run);
            high = std::min(high, (pb + tolerance[b] - pa) / run);
            fall_low = std::max(fall_low, (fb - fall_tolerance - fa) / run);
            fall_high = std::min(fall_high, (fb + fall_tolerance - fa) / run);
            if (low > high || fall_low > fall_high)
                break;
        }
    }
    // Back from the last ring along the bands.
    int32_t reversed[slice_count];
    int32_t found = 0;
    for (int32_t i = count - 1; i >= 0; i = from[i])
        reversed[found++] = i;
    for (int32_t i = 0; i < found; ++i)
        kept[i] = slices[reversed[found - 1 - i]];
    return found;
}
