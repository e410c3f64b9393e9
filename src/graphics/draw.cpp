/*
 * Draws from client-side vertex arrays in three interleaved layouts, and draws textured rectangles
 * for sprites, labels and numbers on top of the 8-float lit layout. Each array routine switches on
 * its arrays through a ClientArrays scope, so they are off again on return. Texture and blend
 * state go through EnabledCaps in the same way. draw_number loads the digit strip into draw_state
 * on its first call, lays out one rectangle per digit and lets filter_for_view choose the texture
 * filter before the digits are drawn.
 */
#include "graphics/draw.h"

#include "graphics/gl_scope.h"
#include "graphics/texture_filter.h"

#include <algorithm>
#include <iterator>

// Holds the digit texture once it is loaded; no_texture until the first draw_number.
DrawState draw_state;

namespace {

constexpr GLsizei textured_stride = sizeof(TexturedVertex);
constexpr GLsizei coloured_stride = sizeof(ColouredVertex);
constexpr GLsizei lit_stride = sizeof(LitVertex);

// A digit glyph is 20 texels of the 256-texel strip.
constexpr float digit_u = 20.0f / 256.0f;
constexpr float digit_width = 20.0f;
constexpr float digit_height = 32.0f;
constexpr int max_digits = 10;

// One rectangle in the lit layout: six vertices of eight floats each.
constexpr int rectangle_floats = 6 * 8;

// Six vertices of a w x h rectangle, counter-clockwise on screen under the 2-D
// projection; u runs from u0 to u1 across it and v from 0 at the top to 1 at the bottom.
void rectangle(float* out, float x0, float x1, float y0, float y1, float u0, float u1) {
    // Two triangles: top-left, bottom-left, top-right, then bottom-left, bottom-right, top-right.
    const float corners[6][4] = {
        {x0, y0, u0, 0}, {x0, y1, u0, 1}, {x1, y0, u1, 0},
        {x0, y1, u0, 1}, {x1, y1, u1, 1}, {x1, y0, u1, 0},
    };
    for (const auto& c : corners) {
        // Each corner becomes a LitVertex at z 0 with the normal (0, 0, 1) facing the viewer, then
        // its u and v.
        const float vertex[8] = {c[0], c[1], 0, 0, 0, 1, c[2], c[3]};
        // std::copy returns the end of what it wrote, so out moves on eight floats per corner.
        out = std::copy(std::begin(vertex), std::end(vertex), out);
    }
}

void draw_texture_rectangle(GLuint texture, int width, int height, bool blend) {
    // The scope's destructor switches texture and blending off again once the rectangle is drawn.
    EnabledCaps caps;
    caps.enable(GL_TEXTURE_2D);
    if (blend) {
        caps.enable(GL_BLEND);
        // Plain alpha blending: the texture's alpha weights it over what is already drawn.
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    glBindTexture(GL_TEXTURE_2D, texture);
    float vertices[rectangle_floats];
    rectangle(vertices, 0, static_cast<float>(width), 0, static_cast<float>(height), 0, 1);
    draw_textured_quad(vertices);
}

} // namespace

void draw_textured_array(GLenum mode, const float* vertices, int count) {
    ClientArrays arrays;
    arrays.enable(GL_VERTEX_ARRAY);
    arrays.enable(GL_TEXTURE_COORD_ARRAY);
    // The stride is the whole vertex in bytes; the texture coordinate begins three floats after
    // the position.
    glVertexPointer(3, GL_FLOAT, textured_stride, vertices);
    glTexCoordPointer(2, GL_FLOAT, textured_stride, vertices + 3);
    glDrawArrays(mode, 0, count);
}

void draw_coloured_array(GLenum mode, const float* vertices, int count) {
    ClientArrays arrays;
    arrays.enable(GL_VERTEX_ARRAY);
    arrays.enable(GL_COLOR_ARRAY);
    glVertexPointer(3, GL_FLOAT, coloured_stride, vertices);
    glColorPointer(4, GL_FLOAT, coloured_stride, vertices + 3);
    glDrawArrays(mode, 0, count);
}

void draw_lit_array(GLenum mode, const float* vertices, int count) {
    ClientArrays arrays;
    arrays.enable(GL_VERTEX_ARRAY);
    arrays.enable(GL_NORMAL_ARRAY);
    arrays.enable(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(3, GL_FLOAT, lit_stride, vertices);
    // The normal begins three floats in, the texture coordinate six.
    glNormalPointer(GL_FLOAT, lit_stride, vertices + 3);
    glTexCoordPointer(2, GL_FLOAT, lit_stride, vertices + 6);
    glDrawArrays(mode, 0, count);
}

void draw_lit_elements(GLenum mode, const float* vertices, const uint16_t* indices, int count) {
    ClientArrays arrays;
    arrays.enable(GL_VERTEX_ARRAY);
    arrays.enable(GL_NORMAL_ARRAY);
    arrays.enable(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(3, GL_FLOAT, lit_stride, vertices);
    glNormalPointer(GL_FLOAT, lit_stride, vertices + 3);
    glTexCoordPointer(2, GL_FLOAT, lit_stride, vertices + 6);
    // Here count is the number of indices, not of vertices.
    glDrawElements(mode, count, GL_UNSIGNED_SHORT, indices);
}

void draw_lit_triangles(const float* vertices, int triangles) {
    draw_lit_array(GL_TRIANGLES, vertices, 3 * triangles);
}

void draw_textured_quad(const float* vertices) {
    draw_lit_array(GL_TRIANGLES, vertices, 6);
}

void draw_sprite(const Sprite& sprite) {
    // Only 1- and 4-channel sprites blend; 2- and 3-channel ones are drawn opaque.
    bool blend = sprite.channels == 1 || sprite.channels == 4;
    draw_texture_rectangle(sprite.texture, sprite.width, sprite.height, blend);
}

void draw_label(const Label& label) {
    draw_texture_rectangle(label.texture, label.width, label.height, true);
}

void draw_number(int value, int digits) {
    if (draw_state.digits_texture == no_texture)
        draw_state.digits_texture = load_texture("digits.png");
    // The clamp keeps the loop within the fixed array of max_digits rectangles.
    digits = std::clamp(digits, 1, max_digits);
    value = std::max(value, 0);

    EnabledCaps caps;
    caps.enable(GL_BLEND);
    caps.enable(GL_TEXTURE_2D);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBindTexture(GL_TEXTURE_2D, draw_state.digits_texture);

    // The least significant digit goes in the rightmost cell.
    float vertices[max_digits * rectangle_floats];
    for (int i = 0; i < digits; ++i) {
        // Example: value 407 with digits 4 gives d = 7, 0, 4, 0 at x0 = 60, 40, 20, 0, which reads
        // "0407"; digit 7 takes u from 140/256 to 160/256.
        int d = value % 10;
        value /= 10;
        float x0 = static_cast<float>(digits - 1 - i) * digit_width;
        rectangle(vertices + i * rectangle_floats, x0, x0 + digit_width, 0, digit_height,
                  static_cast<float>(d) * digit_u, static_cast<float>(d + 1) * digit_u);
    }
    // The vertices are read eight floats apart with u at float 6, 6 x digits of them.
    filter_for_view(draw_state.digits_texture, current_screen_view(), vertices, 8, 6, 6 * digits);
    // Two triangles per digit.
    draw_lit_triangles(vertices, 2 * digits);
}
