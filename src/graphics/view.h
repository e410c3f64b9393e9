#pragma once

#include "base/vec3.h"

// Multiplies the current GL matrix by a perspective frustum: fovy in degrees, the
// horizontal extent aspect times the vertical one.
void perspective(float fovy, float aspect, float near_plane, float far_plane);

// Multiplies the current GL matrix by the view of an eye at `eye` looking at `centre`
// with `up` pointing upwards.
void look_at(const vec3& eye, const vec3& centre, const vec3& up);
