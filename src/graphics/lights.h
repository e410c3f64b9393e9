#pragma once

struct Model;

// The GL lights handed out this frame: light i is GL_LIGHT0 + i, at most eight.
// Tests reset it by assigning a fresh LightState.
struct LightState {
    int light_count = 0;
};
extern LightState light_state;

constexpr int max_lights = 8;

// Sets up and enables the next GL light as a point light at `position` (3 floats, in the
// current modelview matrix) with `colour` (4 floats) as diffuse and specular. Lights
// beyond the eighth of a frame are ignored.
void add_light(const float* position, const float* colour);

// add_light for every glowing cluster of the model, groups in name order.
void add_model_lights(const Model& model);

// Ends the frame's lights: switches off all but GL_LIGHT0, which every frame starts with.
void reset_lights();
