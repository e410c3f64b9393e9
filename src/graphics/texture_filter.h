#pragma once

#include "graphics/gl.h"

// How a mipmapped texture is sampled where it is drawn: blending two mipmap levels
// (trilinear) only pays where the texture is shrunk on the screen; where every texel
// covers a pixel or more, GL samples the base level anyway, and a plain GL_LINEAR minifying
// filter spares a software rasteriser the level-of-detail work on every pixel. So the
// filter follows the view: worked out from the texels each pixel steps over where the
// triangles are drawn, for each draw.

// The view triangles are drawn in: the projection times the modelview matrix
// (column-major) and the viewport's size in pixels.
struct ScreenView {
    float clip[16];
    float width = 0, height = 0;
};

// The GL's current matrices and viewport.
ScreenView current_screen_view();

// Where triangles textured with a `texture_width` x `texture_height` texture are seen:
// the most texels that one step of a pixel, across or down the screen, crosses anywhere on
// them, and the screen area (pixels) of those triangles on which a step crosses more than
// one (all of such a triangle counts). Each vertex is `stride` floats on from the last,
// its position at 0..2 and its texture coordinate at `uv` and `uv + 1`; every three make
// a triangle, clipped to the view first.
struct TexelSteps {
    float largest = 0;
    float minified_pixels = 0;
};
TexelSteps texel_steps(const ScreenView& view, const float* vertices, int stride, int uv,
                       int vertex_count, int texture_width, int texture_height);

// The share of the view that the minified triangles of a texture may cover while it is
// still filtered as magnified: the only pixels that may change, a few hundred at most.
constexpr float minified_share = 1.0f / 4096;

// The minifying filter for those triangles: GL_LINEAR while the triangles on which the
// texture shrinks cover no more than minified_share of the view, trilinear otherwise.
GLint minifying_filter(const TexelSteps& steps, const ScreenView& view);

// The filter chosen for one unchanging set of triangles and the view it was chosen for:
// while the view stays (the lathe view while the player cuts), it is not worked out again.
struct FilterChoice {
    ScreenView view;
    GLint filter = 0; // none chosen yet
};

// Binds the mipmapped texture `texture` and sets its minifying filter for drawing those
// triangles in that view; with `remembered`, the choice made there for the same view is
// taken again, and a new one is kept there.
void filter_for_view(GLuint texture, const ScreenView& view, const float* vertices, int stride,
                     int uv, int vertex_count, FilterChoice* remembered = nullptr);
