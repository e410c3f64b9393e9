#pragma once

#include <cstdint>

// Which rings of the wood to draw: of the rings at the ends of the wood's bands (those of
// wood_bands), the fewest whose outline keeps within a tolerance of the outline through
// all of them. The tolerance of a ring is the profile change that moves no point of the
// ring more than half a pixel on the screen, so a piece seen from afar or a smooth curve
// needs few rings and a piece close up keeps them all.

// The rings at the ends of the bands of an n-slice profile, in order: the slices that
// draw_wood joined with bands before rings were left out (0 and n - 1 among them). Writes
// at most n slices into `out` and returns their number (0 for n < 1, 1 for n = 1).
int32_t band_rings(const float* profile, int32_t n, int32_t* out);

// The view a piece is drawn in: the modelview matrix at the piece's local origin, where
// slice j lies at x = 0.1 j on the axis, the projection matrix (both column-major, as GL
// keeps them) and the viewport's size in pixels.
struct RingView {
    float modelview[16];
    float projection[16];
    float width, height;
};

// For each of the `count` slices, the largest change of its profile value (in profile
// units) that moves no point of its ring more than `pixels` on the screen: 0 for a ring
// that reaches the eye's plane or behind it (no ring may be left out there).
void ring_tolerances(const RingView& view, const float* profile, const int32_t* slices,
                     int32_t count, float pixels, float* out);

// The fewest of the `count` rings at `slices` (ascending) of an n-slice profile that keep
// the profile's polyline within tolerance[i] of the polyline through all of them at every
// ring i, and each ring's normal within `normal_tolerance` (radians) of what the band
// that passes over it would give it; the first and the last are always kept. Writes the
// kept slices into `kept` (at most count) and returns their number.
int32_t simplify_rings(const float* profile, int32_t n, const int32_t* slices,
                       const float* tolerance, int32_t count, float normal_tolerance,
                       int32_t* kept);
