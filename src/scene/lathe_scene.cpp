#include "scene/lathe_scene.h"

void draw_scene() {}
void add_particle_light() {}
void draw_smoke(const float*) {}
