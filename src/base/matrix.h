#pragma once

#include "base/vec3.h"

#include <array>
#include <cstdint>

// 4 x 4 matrix of floats in column-major order, as the GL matrix calls take them:
// element (row r, column c) is m[c * 4 + r].
using mat4 = std::array<float, 16>;

mat4 identity_matrix();
mat4 multiply(const mat4& a, const mat4& b); // a x b
mat4 translation_matrix(const vec3& t);

// The six planes of a perspective frustum, as glFrustum takes them.
struct Frustum {
    float left, right, bottom, top, near_plane, far_plane;
};

// The frustum of a perspective view: fovy in degrees, top = tan(fovy / 2) * near.
Frustum perspective_frustum(float fovy, float aspect, float near_plane, float far_plane);
mat4 frustum_matrix(const Frustum& f);

// The view matrix of an eye at `eye` looking at `centre` with `up` upwards: rotation
// rows s, u, f (f points from the centre to the eye), then a translation by -eye.
mat4 look_at_matrix(const vec3& eye, const vec3& centre, const vec3& up);
// Only the rotation part of look_at_matrix (what is multiplied before the translation).
mat4 look_at_rotation(const vec3& eye, const vec3& centre, const vec3& up);

// Window coordinates back to object coordinates. Returns 1 and writes the outputs on
// success; 0 for a singular projection x modelview or a point at infinity, outputs untouched.
int32_t unproject(float winx, float winy, float winz, const float modelview[16],
                  const float projection[16], const int32_t viewport[4], float* objx, float* objy,
                  float* objz);

// The two matrices of the last drawn lathe view and the window size they were drawn at.
struct LatheView {
    mat4 modelview_matrix;
    mat4 projection_matrix;
    int32_t width;
    int32_t height;
};

// The world x on the lathe axis under the mouse (window pixels, origin top left), in the
// plane through the axis that faces the eye best. `distance`, when given, receives how
// far from the axis the pointer is within that plane. When the view cannot be inverted
// or the ray runs along the plane, `fallback_x` is returned and distance is untouched.
float mouse_to_axis(const float mouse[2], const LatheView& view, const vec3& eye, float fallback_x,
                    float* distance);
