/*
 * Column-major 4 x 4 matrix helpers for the GL views: building, multiplying and inverting
 * matrices, and turning a mouse position into a point on the lathe axis. Perspective and look-at
 * matrices come from perspective_frustum, frustum_matrix and look_at_matrix. unproject inverts
 * projection x modelview to carry a window point back into object space. mouse_to_axis unprojects
 * the pointer at two depths and intersects that ray with a plane through the x axis. No state is
 * kept between calls.
 */
#include "base/matrix.h"

#include <cmath>

mat4 identity_matrix() {
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

// Element (row, c) of the result is the sum over k of a(row, k) times b(k, c), both read with the
// m[column * 4 + row] layout.
mat4 multiply(const mat4& a, const mat4& b) {
    mat4 r{};
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += a[k * 4 + row] * b[c * 4 + k];
            r[c * 4 + row] = sum;
        }
    return r;
}

mat4 translation_matrix(const vec3& t) {
    mat4 m = identity_matrix();
    // The offset goes into the fourth column (elements 12 to 14), so a point with w = 1 is moved
    // by t.
    m[12] = t.x;
    m[13] = t.y;
    m[14] = t.z;
    return m;
}

Frustum perspective_frustum(float fovy, float aspect, float near_plane, float far_plane) {
    // tan in double precision, rounded to float once, like the classic utility.
    float top = static_cast<float>(std::tan(fovy * 0.008726646259971648) * near_plane);
    float bottom = -top;
    // The frustum is symmetric, and left and right are the vertical bounds scaled by aspect: fovy
    // 90, near 1 and aspect 2 give top 1, bottom -1, right 2 and left -2.
    return {bottom * aspect, top * aspect, bottom, top, near_plane, far_plane};
}

mat4 frustum_matrix(const Frustum& f) {
    mat4 m{};
    float w = f.right - f.left, h = f.top - f.bottom, d = f.far_plane - f.near_plane;
    // The usual glFrustum terms; m[11] = -1 makes the clip w equal to -z, which gives the
    // perspective divide.
    m[0] = 2 * f.near_plane / w;
    m[5] = 2 * f.near_plane / h;
    m[8] = (f.right + f.left) / w;
    m[9] = (f.top + f.bottom) / h;
    m[10] = -(f.far_plane + f.near_plane) / d;
    m[11] = -1;
    m[14] = -2 * f.far_plane * f.near_plane / d;
    return m;
}

mat4 look_at_rotation(const vec3& eye, const vec3& centre, const vec3& up) {
    // f points from the centre to the eye, so the eye looks down -f, as GL looks down -z. An up
    // parallel to f makes s zero, and the matrix is then singular.
    vec3 f = normalize(eye - centre);
    vec3 s = normalize(cross(up, f));
    vec3 u = normalize(cross(f, s));
    // Rows s, u, f in a column-major array.
    return {s.x, u.x, f.x, 0, s.y, u.y, f.y, 0, s.z, u.z, f.z, 0, 0, 0, 0, 1};
}

mat4 look_at_matrix(const vec3& eye, const vec3& centre, const vec3& up) {
    // Rotation x translation: a point is first shifted by -eye, then rotated into eye axes.
    return multiply(look_at_rotation(eye, centre, up), translation_matrix(eye * -1.0f));
}

// Inverse by cofactors; false when the determinant is exactly zero.
static bool invert(const mat4& m, mat4& out) {
    // inv holds the cofactors in adjugate order, so that inv / det is the inverse.
    mat4 inv;
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] +
             m[9] * m[7] * m[14] + m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] -
             m[8] * m[7] * m[14] - m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] +
             m[8] * m[7] * m[13] + m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] -
              m[8] * m[6] * m[13] - m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] -
             m[9] * m[3] * m[14] - m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] +
             m[8] * m[3] * m[14] + m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] -
             m[8] * m[3] * m[13] - m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] +
              m[8] * m[2] * m[13] + m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] -
             m[4] * m[3] * m[14] - m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] +
              m[4] * m[3] * m[13] + m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] -
              m[4] * m[2] * m[13] - m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] -
             m[5] * m[3] * m[10] - m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
              m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
    // The determinant is expanded along m's first column with its matching cofactors. A
    // determinant that is tiny but not zero still divides, and the result may be huge.
    float det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    if (det == 0)
        return false;
    float inv_det = 1.0f / det;
    for (int i = 0; i < 16; ++i)
        out[i] = inv[i] * inv_det;
    return true;
}

// Works on copies of the raw arrays, inverts projection x modelview, maps the window point to
// normalised device coordinates, multiplies it back and divides by w.
int32_t unproject(float winx, float winy, float winz, const float modelview[16],
                  const float projection[16], const int32_t viewport[4], float* objx, float* objy,
                  float* objz) {
    mat4 mv, proj;
    for (int i = 0; i < 16; ++i) {
        mv[i] = modelview[i];
        proj[i] = projection[i];
    }
    mat4 inv;
    if (!invert(multiply(proj, mv), inv))
        return 0;
    // Each coordinate is mapped to -1..1: winx at viewport[0] + viewport[2] / 2 gives 0. winz 0 is
    // the near plane and winz 1 the far plane.
    float in[4] = {2 * (winx - viewport[0]) / viewport[2] - 1,
                   2 * (winy - viewport[1]) / viewport[3] - 1, 2 * winz - 1, 1};
    float out[4];
    for (int r = 0; r < 4; ++r)
        out[r] = inv[r] * in[0] + inv[4 + r] * in[1] + inv[8 + r] * in[2] + inv[12 + r] * in[3];
    // w = 0 is a point at infinity, which has no object coordinates.
    if (out[3] == 0)
        return 0;
    *objx = out[0] / out[3];
    *objy = out[1] / out[3];
    *objz = out[2] / out[3];
    return 1;
}

float mouse_to_axis(const float mouse[2], const LatheView& view, const vec3& eye, float fallback_x,
                    float* distance) {
    // GL windows count rows from the bottom, the mouse from the top.
    float wx = mouse[0];
    // For a window 600 high, mouse y 100 becomes GL row 500.
    float wy = static_cast<float>(view.height) - mouse[1];
    const int32_t viewport[4] = {0, 0, view.width, view.height};
    vec3 near_point, far_point;
    const float* modelview = view.modelview_matrix.data();
    const float* projection = view.projection_matrix.data();
    // Depths 0.1 and 1.0 give two points on the pointer's ray; if either cannot be unprojected,
    // fallback_x is returned.
    if (!unproject(wx, wy, 0.1f, modelview, projection, viewport, &near_point.x, &near_point.y,
                   &near_point.z) ||
        !unproject(wx, wy, 1.0f, modelview, projection, viewport, &far_point.x, &far_point.y,
                   &far_point.z))
        return fallback_x;

    // Intersect the pointer's ray with the plane through the axis that faces the eye best:
    // the floor-parallel plane when looking down (or up), the upright one otherwise.
    bool horizontal = std::fabs(eye.z) > std::fabs(eye.y);
    float near_across = horizontal ? near_point.z : near_point.y;
    float far_across = horizontal ? far_point.z : far_point.y;
    float span = far_across - near_across;
    if (span == 0)
        return fallback_x;
    // The ray is near + (far - near) * s, and it crosses the plane where the coordinate across it
    // is 0. With near_across 2 and far_across -2, span is -4 and t is -0.5, so hit_x is the
    // midpoint of the two x values.
    float t = near_across / span;
    float hit_x = near_point.x + (near_point.x - far_point.x) * t;
    float other = horizontal ? near_point.y + (near_point.y - far_point.y) * t
                             : near_point.z + (near_point.z - far_point.z) * t;
    // Large or degenerate matrices can still give infinities or NaN here; these are refused rather
    // than returned.
    if (!std::isfinite(hit_x) || !std::isfinite(other))
        return fallback_x;
    // The remaining in-plane coordinate is measured from the axis, so its magnitude is the
    // pointer's distance from the axis.
    if (distance)
        *distance = std::fabs(other);
    return hit_x;
}
