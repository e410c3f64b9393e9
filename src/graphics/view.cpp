/*
 * Sets up fixed-function GL matrices: the frustum and the eye's rotation come from base/matrix,
 * and each GL call multiplies onto whichever matrix is current.
 */
#include "graphics/view.h"

#include "base/matrix.h"
#include "graphics/gl.h"

void perspective(float fovy, float aspect, float near_plane, float far_plane) {
    Frustum f = perspective_frustum(fovy, aspect, near_plane, far_plane);
    glFrustum(f.left, f.right, f.bottom, f.top, f.near_plane, f.far_plane);
}

void look_at(const vec3& eye, const vec3& centre, const vec3& up) {
    mat4 rotation = look_at_rotation(eye, centre, up);
    glMultMatrixf(rotation.data());
    // Multiplied after the rotation, so each vertex is first moved by minus the eye position and
    // then rotated, which puts the eye at the origin.
    glTranslatef(-eye.x, -eye.y, -eye.z);
}

void set_perspective_view(float fovy, float aspect, float near_plane, float far_plane,
                          const vec3& eye, const vec3& centre, const vec3& up) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    perspective(fovy, aspect, near_plane, far_plane);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    look_at(eye, centre, up);
}
