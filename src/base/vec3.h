/*
 * Three-float vector used by the matrix code for the eye, look-at and unprojected points, with
 * component-wise arithmetic, scaling, dot, cross, length and normalising.
 */
#pragma once

#include <cmath>

struct vec3 {
    float x = 0, y = 0, z = 0;

    constexpr vec3() = default;
    constexpr vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    constexpr vec3 operator+(const vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr vec3 operator-(const vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr vec3& operator+=(const vec3& o) { return *this = *this + o; }
    constexpr vec3& operator-=(const vec3& o) { return *this = *this - o; }
    // The defaulted comparison tests each float exactly, so 0 equals -0 and a NaN component never
    // compares equal.
    constexpr bool operator==(const vec3&) const = default;
};

constexpr float dot(const vec3& a, const vec3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline float length(const vec3& v) {
    return std::sqrt(dot(v, v));
}

// a x b
constexpr vec3 cross(const vec3& a, const vec3& b) {
    // Right-handed: cross of x and y gives z.
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// v scaled to unit length; a zero vector stays zero.
inline vec3 normalize(const vec3& v) {
    float len = length(v);
    return len > 0 ? v * (1.0f / len) : v;
}
