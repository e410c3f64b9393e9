#pragma once

// Draws the 3-D part of a play frame: the room, the lathe, the piece and its axle, the
// tool, the chips, the outlines of the wood and the target, the smoke and the tool
// support, lit by the room's glowing parts (and the lightsaber and the chips). Leaves the
// scene's projection and modelview matrices set, the view in controls.lathe_view, depth
// testing and blending off and no lights handed out.
void draw_scene();

// One light at the weighted centre of the flying chips, when their weight is enough.
void add_particle_light();

// Every smoke puff as a quad turned towards `eye` (3 floats), growing with its age.
void draw_smoke(const float* eye);
