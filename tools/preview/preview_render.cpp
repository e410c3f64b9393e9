/*
 * Draws preview tiles into the current GL window with the game's drawing code. Each function takes
 * a Tile measured from the top left and turns it into GL's bottom-up rows through screen_height
 * for scissoring and viewports. draw_model_tile reads the model's vertex buffers back to find its
 * bounds, places a camera and lights from them, draws, then resets the lights and the viewport so
 * the next tile starts from the whole window. Pictures and captions are drawn in the 2-D
 * projection from begin_2d, with their GL state changes held in EnabledCaps and MatrixScope
 * objects for the length of the call.
 */
#include "preview_render.h"

#include "graphics/draw.h"
#include "graphics/gl_scope.h"
#include "graphics/label.h"
#include "graphics/lights.h"
#include "graphics/texture.h"
#include "graphics/view.h"
#include "platform/window.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Clear colour behind every model tile.
constexpr float ground[4] = {0.22f, 0.23f, 0.26f, 1};
constexpr float checker_light = 0.62f, checker_dark = 0.42f;
// Checkerboard squares are 8 pixels on a side, in output pixels rather than picture pixels.
constexpr int checker_cell = 8;
constexpr float pi = 3.14159265358979f;

// GL windows count rows from the bottom.
void clip_to(const Tile& tile) {
    // Example: with screen_height 444, a tile at y 8 and 192 high has its lowest GL row at 444 - 8
    // - 192 = 244.
    glScissor(tile.x, screen_height - tile.y - tile.height, tile.width, tile.height);
}

// The scissor keeps glClear inside the tile so neighbouring tiles survive. Depth is cleared too,
// so an earlier model's depth cannot hide this one.
void clear_tile(const Tile& tile, const float* colour) {
    EnabledCaps caps;
    caps.enable(GL_SCISSOR_TEST);
    clip_to(tile);
    glClearColor(colour[0], colour[1], colour[2], colour[3]);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Two triangles, six vertices, in the grey given for all three colour channels.
void add_rectangle(std::vector<ColouredVertex>& out, float x0, float y0, float x1, float y1,
                   float grey) {
    // Counter-clockwise on the screen in the 2-D projection.
    const float corners[6][2] = {{x0, y0}, {x0, y1}, {x1, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
    for (const auto& c : corners)
        out.push_back({c[0], c[1], 0, grey, grey, grey, 1});
}

// Squares on the right and bottom edges are cut short with min so none crosses the tile. Colour
// follows the parity of (x + y) / checker_cell: the square at x 8, y 0 gives 1 and is dark.
void draw_checkerboard(const Tile& tile) {
    std::vector<ColouredVertex> vertices;
    for (int y = 0; y < tile.height; y += checker_cell)
        for (int x = 0; x < tile.width; x += checker_cell)
            add_rectangle(vertices, float(tile.x + x), float(tile.y + y),
                          float(tile.x + std::min(x + checker_cell, tile.width)),
                          float(tile.y + std::min(y + checker_cell, tile.height)),
                          ((x + y) / checker_cell) % 2 ? checker_dark : checker_light);
    draw_coloured_array(GL_TRIANGLES, &vertices[0].x, int(vertices.size()));
}

} // namespace

// Reads each group's GL buffer with glGetBufferSubData, as triangle_count * 3 ModelVertex values,
// and widens a box over every position. Groups without triangles are skipped; a model with none
// gives empty = true. The first vertex seen seeds both corners so the box does not include the
// origin.
Bounds model_bounds(const Model& model) {
    Bounds bounds;
    for (const auto& [name, group] : model.groups) {
        if (group.triangle_count == 0)
            continue;
        std::vector<ModelVertex> vertices(size_t(group.triangle_count) * 3);
        glBindBuffer(GL_ARRAY_BUFFER, group.buffer.name());
        glGetBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(vertices.size() * sizeof(ModelVertex)),
                           vertices.data());
        for (const ModelVertex& v : vertices) {
            const vec3& p = v.position;
            if (bounds.empty) {
                bounds.low = bounds.high = p;
                bounds.empty = false;
            }
            bounds.low = {std::min(bounds.low.x, p.x), std::min(bounds.low.y, p.y),
                          std::min(bounds.low.z, p.z)};
            bounds.high = {std::max(bounds.high.x, p.x), std::max(bounds.high.y, p.y),
                           std::max(bounds.high.z, p.z)};
        }
    }
    // Leaves no array buffer bound for the drawing that follows.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return bounds;
}

void draw_model_tile(const Model& model, const ViewAngles& angles, const Tile& tile) {
    clear_tile(tile, ground);
    Bounds bounds = model_bounds(model);
    if (bounds.empty)
        return;

    // Frame the sphere around the bounds in the narrower of the two fields of view.
    vec3 centre = (bounds.low + bounds.high) * 0.5f;
    float radius = std::max(length(bounds.high - bounds.low) * 0.5f, 0.001f);
    float aspect = float(tile.width) / float(tile.height);
    constexpr float fovy = 35;
    float half_fov = fovy * pi / 360;
    float half_narrow = aspect < 1 ? std::atan(std::tan(half_fov) * aspect) : half_fov;
    float distance = radius / std::sin(half_narrow) * 1.05f / std::max(angles.zoom, 0.01f);

    float yaw = angles.yaw * pi / 180;
    // Pitch is kept short of straight up or down, where the view direction would be parallel to
    // look_at's up vector (0, 0, 1).
    float pitch = std::clamp(angles.pitch, -89.0f, 89.0f) * pi / 180;
    // Yaw 0 gives (0, -1, 0): the eye is on the -y side looking towards +y; positive pitch raises
    // it along +z.
    vec3 towards_eye(std::sin(yaw) * std::cos(pitch), -std::cos(yaw) * std::cos(pitch),
                     std::sin(pitch));
    vec3 eye = centre + towards_eye * distance;

    // The viewport is the tile alone, its rows counted from the bottom.
    glViewport(tile.x, screen_height - tile.y - tile.height, tile.width, tile.height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The near plane is 2% of the distance in front of the eye; the far plane lies beyond the back
    // of the sphere.
    perspective(fovy, aspect, distance * 0.02f, distance + radius * 2 + 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    look_at(eye, centre, vec3(0, 0, 1));

    // A key light above the camera and to its left, a dim fill from the right and below
    // so no side is black, then the model's own glow.
    vec3 left = normalize(cross(vec3(0, 0, 1), towards_eye)) * -1.0f;
    vec3 key = eye + (left + vec3(0, 0, 1)) * (distance * 0.5f);
    vec3 fill = centre + (towards_eye + left * -1.5f + vec3(0, 0, -0.5f)) * distance;
    const float key_position[3] = {key.x, key.y, key.z};
    const float key_colour[4] = {0.95f, 0.93f, 0.88f, 1};
    const float fill_position[3] = {fill.x, fill.y, fill.z};
    const float fill_colour[4] = {0.3f, 0.32f, 0.38f, 1};
    add_light(key_position, key_colour);
    add_light(fill_position, fill_colour);
    // The preview's own two lights reach a model of any size undimmed.
    glLightf(GL_LIGHT0, GL_QUADRATIC_ATTENUATION, 0);
    glLightf(GL_LIGHT1, GL_QUADRATIC_ATTENUATION, 0);
    add_model_lights(model);

    {
        // Depth test and alpha blending hold only while the model is drawn.
        EnabledCaps caps;
        caps.enable(GL_DEPTH_TEST);
        caps.enable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        draw_model(model);
    }
    // Lights and viewport go back to their plain state so the next tile or caption is not lit or
    // clipped by this one.
    reset_lights();
    glViewport(0, 0, screen_width, screen_height);
}

void draw_picture_tile(const std::string& name, float scale, const Tile& tile) {
    // One Sprite is kept across calls and loaded again for each name.
    static Sprite sprite;
    load_sprite(sprite, name.c_str());
    begin_2d();
    EnabledCaps caps;
    caps.enable(GL_SCISSOR_TEST);
    clip_to(tile);
    draw_checkerboard(tile);
    // Translated to the tile's corner, then scaled, so the sprite's own origin lands at the tile's
    // top-left and grows by scale from there.
    MatrixScope matrix;
    glTranslatef(float(tile.x), float(tile.y), 0);
    glScalef(scale, scale, 1);
    draw_sprite(sprite);
}

void draw_broken_tile(const Tile& tile) {
    constexpr float red[4] = {0.55f, 0.08f, 0.08f, 1};
    clear_tile(tile, red);
}

// Draws nothing while ui_font is unset, as when open_caption_font found no font.
void draw_caption(const std::string& text, int x, int y) {
    if (!ui_font)
        return;
    // One Label is kept across calls and rendered again for each text.
    static Label label;
    render_label(label, ui_font, text);
    begin_2d();
    MatrixScope matrix;
    glTranslatef(float(x), float(y), 0);
    draw_label(label);
}
