/*
 * Sets the GL state that holds for the whole run; init_gl prints its progress line and the shader
 * warning, then applies it.
 */
#include "graphics/init_gl.h"

#include "graphics/gl.h"

#include <cstdio>

void set_fixed_gl_state() {
    const float black[4] = {0, 0, 0, 1};
    glShadeModel(GL_SMOOTH);
    glClearColor(0, 0, 0, 0.5f);
    glClearDepth(1.0);
    glDepthFunc(GL_LEQUAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glEnable(GL_LIGHT0);
    glEnable(GL_NORMALIZE);
    glEnable(GL_CULL_FACE);
    // With no global ambient and a black ambient material, ambient light comes only from what each
    // light supplies.
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, black);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 70);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, black);
}

void init_gl() {
    std::puts("init_gl()");
    // Everything is drawn fixed-function; there never is a shader path to offer.
    std::fputs("WARNING: OpenGL 2.0 not found - shaders not available!\n", stderr);
    set_fixed_gl_state();
}
