#include "scene/chips.h"

#include "graphics/draw.h"
#include "graphics/gl_scope.h"
#include "turning/particles.h"
#include "turning/simulation_state.h"

namespace {
// Chips go to GL in batches through one buffer, so drawing never allocates however many
// chips fly.
constexpr int chip_batch = 1024;
ColouredVertex chip_vertices[chip_batch];
} // namespace

void draw_chips(const SimulationState& sim) {
    if (sim.particles.chip_particles.empty())
        return;
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    EnabledCaps caps;
    caps.enable(GL_BLEND);
    glPointSize(2);
    int count = 0;
    for (const Particle& p : sim.particles.chip_particles) {
        // A chip fades from opaque to half transparent over its life.
        chip_vertices[count++] = ColouredVertex{p.x, p.y, p.z, p.r, p.g, p.b, 1 - 0.5f * p.age};
        if (count == chip_batch) {
            draw_coloured_array(GL_POINTS, &chip_vertices[0].x, count);
            count = 0;
        }
    }
    if (count > 0)
        draw_coloured_array(GL_POINTS, &chip_vertices[0].x, count);
    glPointSize(1);
}
