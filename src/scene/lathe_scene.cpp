#include "scene/lathe_scene.h"

#include "base/vec3.h"
#include "graphics/draw.h"
#include "graphics/gl_scope.h"
#include "graphics/lights.h"
#include "graphics/texture_filter.h"
#include "graphics/view.h"
#include "platform/window.h"
#include "scene/chips.h"
#include "scene/ghost_outline.h"
#include "scene/shared_models.h"
#include "scene/wood_render.h"
#include "turning/particles.h"
#include "turning/play_frame.h"
#include "turning/play_state.h"
#include "turning/progress.h"
#include "turning/simulation_state.h"
#include "turning/tools.h"
#include "turning/wood.h"

#include <algorithm>
#include <cmath>

LatheSceneState lathe_scene;

namespace {

constexpr vec3 up{0, 0, 1};

constexpr float wood_outline_colour[4] = {1, 1, 1, 1};
constexpr float target_outline_colour[4] = {0.2f, 0.7f, 1.0f, 1.0f};
// The outline diagram floats above the piece.
constexpr vec3 outline_offset{piece_left_x, 0, 8};

constexpr int32_t chainsaw_slot = 7;

// Smoke quads go to GL in batches of this many puffs, through one buffer.
constexpr int smoke_batch = 256;
TexturedVertex smoke_vertices[smoke_batch * 6];

// The simulation's view for this window: the eye it maps the pointer from, so that what
// the player points at is what the frame shows. Drawing only reads the simulation.
void set_up_camera(const SimulationState& sim) {
    const LatheView view = current_lathe_view(sim, screen_width, screen_height);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(view.projection_matrix.data());
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(view.modelview_matrix.data());
}

// Where a chisel stands: below and in front of the axis, approaching it along a slope.
// An overheated tool flies up while its timer runs.
vec3 chisel_position(const SimulationState& sim) {
    const float r = sim.play.tool_reach.value, h = sim.tools.overheat_timer;
    return vec3{sim.wood.tool_x, -0.7f * r - 10, 10 * h + 0.7f * r};
}

// The lightsaber and the chainsaw come straight from in front instead.
vec3 tool_position(const SimulationState& sim, int32_t slot) {
    if (slot != lightsaber_slot && slot != chainsaw_slot)
        return chisel_position(sim);
    const float r = sim.play.tool_reach.value, h = sim.tools.overheat_timer;
    return vec3{sim.wood.tool_x, -10, r + 10 * h};
}

void hand_out_lights(const SimulationState& sim) {
    // The lightsaber's lights follow the tool along the piece but not its tumbling; they
    // stand where a chisel would, on the slope below the axis.
    if (sim.progress.selected_slot == lightsaber_slot) {
        MatrixScope matrix;
        const vec3 at = chisel_position(sim);
        glTranslatef(at.x, at.y, at.z);
        add_model_lights(lathe_scene.lightsaber_model);
    }
    add_particle_light(sim);
    add_model_lights(room_model);
}

void draw_piece(const SimulationState& sim) {
    const float a = sim.play.spin_angle;
    if (!sim.play.piece_exploded) {
        MatrixScope matrix;
        glTranslatef(0, 0, sim.play.lift.value);
        glRotatef(a, 1, 0, 0);
        draw_wood(sim.wood.wood_profile, slice_count);
        return;
    }
    // The piece broke at the slice under the tool; its two halves fly apart from where
    // they lay on the lathe.
    const int32_t k = explosion_slice(sim.wood.tool_x);
    const float e = sim.play.explode_timer;
    {
        MatrixScope matrix;
        glTranslatef(0.05f * static_cast<float>(k) + piece_left_x, -20 * e, -10 * e);
        glRotatef(100 * e, 0, 1, 0);
        glRotatef(-60 * e, 1, 0, 0);
        glRotatef(a, 1, 0, 0);
        draw_wood(sim.wood.wood_profile, k);
    }
    {
        MatrixScope matrix;
        glTranslatef(0.05f * static_cast<float>(k + slice_count) + piece_left_x, 20 * e, 10 * e);
        glRotatef(70 * e, 1, 0, 0);
        glRotatef(-100 * e, 0, 1, 0);
        glRotatef(a, 1, 0, 0);
        draw_wood(sim.wood.wood_profile + k, slice_count - k);
    }
}

void draw_held_tool(const SimulationState& sim) {
    const ToolSpec* tool = sim.progress.tool_slots[sim.progress.selected_slot];
    if (tool == nullptr)
        return;
    const float h = sim.tools.overheat_timer;
    MatrixScope matrix;
    const vec3 at = tool_position(sim, sim.progress.selected_slot);
    glTranslatef(at.x, at.y, at.z);
    glRotatef(100 * h, 0, 1, 0);
    glRotatef(-60 * h, 1, 0, 0);
    draw_tool(*tool, sim.tools.blade_edge);
}

void draw_outlines(const SimulationState& sim) {
    glLineWidth(2);
    MatrixScope matrix;
    glTranslatef(outline_offset.x, outline_offset.y, outline_offset.z);
    draw_ghost_outline();
    draw_profile_outline(sim.wood.wood_profile, wood_outline_colour);
    draw_profile_outline(sim.wood.target_profile, target_outline_colour);
    glLineWidth(1);
}

// Six corners of a puff's quad, in the winding that faces the eye.
TexturedVertex* smoke_quad(const vec3& p, const vec3& a, const vec3& b, TexturedVertex* out) {
    auto corner = [](const vec3& v, float u, float t) {
        return TexturedVertex{v.x, v.y, v.z, u, t};
    };
    *out++ = corner(p - a - b, 0, 0);
    *out++ = corner(p - a + b, 1, 0);
    *out++ = corner(p + a - b, 0, 1);
    *out++ = corner(p - a + b, 1, 0);
    *out++ = corner(p + a + b, 1, 1);
    *out++ = corner(p + a - b, 0, 1);
    return out;
}

} // namespace

int32_t explosion_slice(float tool_x) {
    const double slice = (static_cast<double>(tool_x) + 25.6) * 10;
    return static_cast<int32_t>(std::clamp(slice, 0.0, static_cast<double>(slice_count)));
}

void draw_scene(const SimulationState& sim) {
    if (!lathe_scene.lightsaber_loaded) {
        load_model(lathe_scene.lightsaber_model, "lightsaber.obj");
        lathe_scene.lightsaber_loaded = true;
    }
    vec3 eye, centre;
    lathe_eye(sim, eye, centre);
    set_up_camera(sim);
    hand_out_lights(sim);

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    EnabledCaps caps;
    caps.enable(GL_DEPTH_TEST);

    // The room last: what the lathe, the piece, the axle and the tool cover of it then
    // fails the depth test before a software rasteriser shades it. The others keep their
    // order, so where two of them meet at equal depth the same one wins as ever.
    draw_model(lathe_model);
    draw_piece(sim);
    {
        MatrixScope matrix;
        glRotatef(sim.play.spin_angle, 1, 0, 0);
        draw_model(axle_model);
    }
    draw_held_tool(sim);
    draw_model(room_model);
    draw_chips(sim);
    draw_outlines(sim);
    const float eye_point[3] = {eye.x, eye.y, eye.z};
    draw_smoke(sim, eye_point);

    // The support is see-through: smoke behind it shows.
    caps.enable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    draw_model(support_model);
    glDepthMask(GL_TRUE);

    reset_lights();
}

void add_particle_light(const SimulationState& sim) {
    if (sim.particles.chip_particles.empty())
        return;
    // Young chips pull the light towards them; chips older than 0.2 s push it away.
    float total = 0;
    vec3 sum;
    const Particle* last = nullptr;
    for (const Particle& p : sim.particles.chip_particles) {
        const float w = 1 - 5 * p.age;
        total += w;
        sum += vec3{p.x, p.y, p.z} * w;
        last = &p;
    }
    if (static_cast<double>(total) <= 0.1)
        return;
    const float position[3] = {sum.x / total, sum.y / total, sum.z / total};
    const float colour[4] = {last->r * 0.02f * total, last->g * 0.02f * total,
                             last->b * 0.02f * total, last->a};
    add_light(position, colour);
}

void draw_smoke(const SimulationState& sim, const float* eye) {
    if (lathe_scene.smoke_texture == no_texture)
        lathe_scene.smoke_texture = load_texture("smoke.png");
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    EnabledCaps caps;
    caps.enable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glBindTexture(GL_TEXTURE_2D, lathe_scene.smoke_texture);
    caps.enable(GL_TEXTURE_2D);

    const vec3 e{eye[0], eye[1], eye[2]};
    const ScreenView view = current_screen_view();
    auto draw_puffs = [&](int count) {
        filter_for_view(lathe_scene.smoke_texture, view, &smoke_vertices[0].x, 5, 3, count);
        draw_textured_array(GL_TRIANGLES, &smoke_vertices[0].x, count);
    };
    TexturedVertex* out = smoke_vertices;
    for (const Particle& puff : sim.particles.smoke_particles) {
        const vec3 p{puff.x, puff.y, puff.z};
        const vec3 to_eye = e - p;
        const float distance = length(to_eye);
        // A puff with the eye inside it has no side to turn towards the eye.
        if (!(distance > 0))
            continue;
        const vec3 d = to_eye * (1 / distance);
        // Neither axis is normalised: seen from straight above, a puff shrinks to nothing.
        const vec3 a = cross(d, up);
        const vec3 b = cross(a, d);
        const float s = 4 * puff.age;
        out = smoke_quad(p, a * s, b * s, out);
        if (out == std::end(smoke_vertices)) {
            draw_puffs(smoke_batch * 6);
            out = smoke_vertices;
        }
    }
    if (out != smoke_vertices)
        draw_puffs(static_cast<int>(out - smoke_vertices));
    glDepthMask(GL_TRUE);
}
