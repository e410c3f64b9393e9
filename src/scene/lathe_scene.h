#pragma once

#include "graphics/model.h"
#include "graphics/texture.h"

#include <cstdint>

struct SimulationState;

// Draws the 3-D part of a play frame: the room, the lathe, the piece and its axle, the
// tool, the chips, the outlines of the wood and the target, the smoke and the tool
// support, lit by the room's glowing parts (and the lightsaber and the chips). Leaves the
// scene's projection and modelview matrices set, depth testing and blending off and no
// lights handed out. It reads the simulation and changes nothing of it.
void draw_scene(const SimulationState& sim);

// One light at the weighted centre of the flying chips, when their weight is enough.
void add_particle_light(const SimulationState& sim);

// Every smoke puff as a quad turned towards `eye` (3 floats), growing with its age.
void draw_smoke(const SimulationState& sim, const float* eye);

// The slice under the tool, where a piece that blows up breaks in two: 0 to 512.
int32_t explosion_slice(float tool_x);

// What the scene loads on its first frame. Tests reset it by assigning a fresh one.
struct LatheSceneState {
    Model lightsaber_model; // only its lights, which glow while the lightsaber is in hand
    bool lightsaber_loaded = false;
    GLuint smoke_texture = no_texture;
};
extern LatheSceneState lathe_scene;
