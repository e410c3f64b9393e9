/*
 * Hands out GL lights in order through the per-frame counter in light_state; add_model_lights
 * feeds a model's group lights to add_light, and reset_lights switches them off and restarts the
 * count.
 */
#include "graphics/lights.h"

#include "graphics/gl.h"
#include "graphics/model.h"

LightState light_state;

void add_light(const float* position, const float* colour) {
    // Lights past max_lights are dropped without being counted.
    if (light_state.light_count >= max_lights)
        return;
    // The first call of a frame takes GL_LIGHT0 itself and overwrites its settings.
    GLenum light = GL_LIGHT0 + static_cast<GLenum>(light_state.light_count++);
    constexpr float ambient[4] = {0.3f, 0.3f, 0.3f, 1};
    glLightfv(light, GL_AMBIENT, ambient);
    glLightfv(light, GL_DIFFUSE, colour);
    glLightf(light, GL_QUADRATIC_ATTENUATION, 0.00001f);
    glLightfv(light, GL_SPECULAR, colour);
    // A w of 1 makes this a positional light, transformed by the current modelview matrix.
    const float point[4] = {position[0], position[1], position[2], 1};
    glLightfv(light, GL_POSITION, point);
    glEnable(light);
}

void add_model_lights(const Model& model) {
    for (const auto& [name, group] : model.groups) {
        for (const GroupLight& light : group.lights) {
            const float position[3] = {light.position.x, light.position.y, light.position.z};
            add_light(position, light.colour);
        }
    }
}

void reset_lights() {
    // Starts at 1, so GL_LIGHT0 stays enabled.
    for (int i = 1; i < light_state.light_count; ++i)
        glDisable(GL_LIGHT0 + static_cast<GLenum>(i));
    light_state.light_count = 0;
}
