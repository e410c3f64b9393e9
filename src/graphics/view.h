#pragma once

#include "base/vec3.h"

// Multiplies the current GL matrix by a perspective frustum: fovy in degrees, the
// horizontal extent aspect times the vertical one.
void perspective(float fovy, float aspect, float near_plane, float far_plane);

// Multiplies the current GL matrix by the view of an eye at `eye` looking at `centre`
// with `up` pointing upwards.
void look_at(const vec3& eye, const vec3& centre, const vec3& up);

// Sets up a 3-D view from scratch: the projection matrix becomes the perspective frustum
// (fovy in degrees, the aspect ratio of the drawing area, the two planes) and the
// modelview matrix the view of the eye; the modelview matrix stays current.
void set_perspective_view(float fovy, float aspect, float near_plane, float far_plane,
                          const vec3& eye, const vec3& centre, const vec3& up);
