#pragma once

// The fixed-function state that holds for the whole run: smooth shading, a clear colour of
// (0, 0, 0, 0.5), depth test function LEQUAL, light 0, normalised normals, back faces
// culled, no ambient light and a shininess of 70 on front and back faces. A GL context
// must be current.
void set_fixed_gl_state();

// Start-up's GL step: announces itself, warns that there is no shader path, and sets the
// fixed state.
void init_gl();
