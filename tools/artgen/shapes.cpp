/*
 * Builds bulbs, hanging lamps and upright turned pieces by revolving flat (height, radius)
 * profiles with the mesh's lathe.
 */
#include "shapes.h"

#include <cmath>
#include <numbers>

void bulb(Mesh& m, const char* mat, V3 centre, float radius) {
    std::vector<float> profile;
    const int steps = 6;
    for (int i = 0; i <= steps; ++i) {
        // Seven points on a half circle (i = 0..6): height runs from -radius to +radius while
        // radius rises from 0 to its full value at i = 3 and falls back, closing a sphere about
        // centre.
        float a = std::numbers::pi_v<float> * i / steps;
        profile.push_back(-radius * std::cos(a));
        profile.push_back(radius * std::sin(a));
    }
    m.lathe(mat, centre, {0, 0, 1}, profile, 10);
}

void pendant_lamp(Mesh& m, V3 c, float ceiling_z, float r, const char* bulb_mat) {
    // The cord ends 0.9 shade radii above the bulb centre, and the shade starts 3 units above that
    // with its axis pointing down.
    float top = c.z + r * 0.9f;
    m.tube("cord", {c.x, c.y, top}, {c.x, c.y, ceiling_z}, 0.5f, 6, false);
    m.lathe("brass", {c.x, c.y, ceiling_z}, {0, 0, -1}, {0, 0, 0, 4, 2, 3, 2, 0}, 10);
    // Outside of the shade going down, then its inside coming back up.
    m.lathe("shade", {c.x, c.y, top + 3}, {0, 0, -1},
            {0, 0, 0, 2.5f, 3, 2.5f, 0.35f * r * 1.3f, 0.45f * r, r * 1.1f, r, r * 1.1f, r * 0.96f,
             0.35f * r * 1.3f, 0.41f * r, 3, 2.2f, 2.9f, 0},
            16);
    bulb(m, bulb_mat, c, r * 0.32f);
}

void turned(Mesh& m, const char* mat, V3 base, const std::vector<float>& profile, int segments) {
    m.lathe(mat, base, {0, 0, 1}, profile, segments, 6);
}
