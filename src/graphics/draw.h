#pragma once

#include "graphics/gl.h"
#include "graphics/label.h"
#include "graphics/texture.h"

#include <cstdint>

// The three interleaved vertex layouts of the array routines (32-bit floats, no gaps).
struct TexturedVertex { // position + texture coordinate
    float x, y, z, u, v;
};
struct ColouredVertex { // position + colour
    float x, y, z, r, g, b, a;
};
struct LitVertex { // position + normal + texture coordinate; also the models' layout
    float x, y, z, nx, ny, nz, u, v;
};
static_assert(sizeof(TexturedVertex) == 20);
static_assert(sizeof(ColouredVertex) == 28);
static_assert(sizeof(LitVertex) == 32);

// Each routine switches on exactly its layout's client arrays, points them into the
// caller's memory, draws with glDrawArrays(mode, 0, count) and switches them off again.
// No buffer object may be bound while they run.
void draw_textured_array(GLenum mode, const float* vertices, int count); // 5 floats a vertex
void draw_coloured_array(GLenum mode, const float* vertices, int count); // 7 floats a vertex
void draw_lit_array(GLenum mode, const float* vertices, int count);      // 8 floats a vertex
void draw_lit_triangles(const float* vertices, int triangles);
// The same layout drawn through `count` 16-bit indices (glDrawElements): a vertex that
// several triangles share is lit once.
void draw_lit_elements(GLenum mode, const float* vertices, const uint16_t* indices, int count);
// Six vertices of the 8-float layout as two triangles.
void draw_textured_quad(const float* vertices);

// Everything below draws at the origin of the current modelview matrix; in 2-D one unit
// is one pixel and y grows downwards. None of them sets the current colour.

// The sprite's texture as a width x height rectangle; 1 and 4-channel sprites blend.
void draw_sprite(const Sprite& sprite);
// The label's texture as a width x height rectangle, blended, in the current colour.
void draw_label(const Label& label);
// The lowest `digits` decimal digits of `value` (leading zeros included) from the digit
// strip "digits.png", in cells of 20 x 32 pixels. Negative values show as zeros; digits
// is held to 1..10.
void draw_number(int value, int digits);

// What the drawing routines keep between calls. Tests reset it by assigning a fresh one.
struct DrawState {
    GLuint digits_texture = no_texture;
};
extern DrawState draw_state;
