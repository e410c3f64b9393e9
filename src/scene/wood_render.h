#pragma once

#include "graphics/draw.h"
#include "graphics/model.h"
#include "turning/profile.h"
#include "turning/tools.h"

#include <cstdint>
#include <iterator>

// The wood is a body of revolution: each slice is a ring of 33 vertices (32 steps round
// the axis, the first repeated to close it) at radius 6 x its profile value.
constexpr int32_t wood_angle_steps = 32;
constexpr int32_t wood_band_vertices = 6 * wood_angle_steps; // 32 quads of two triangles
constexpr int32_t wood_cap_vertices = 6 * wood_angle_steps;  // both end caps
// The most a 512-slice piece can need: a band per slice and the caps.
constexpr int32_t max_wood_vertices = (slice_count + 1) * wood_band_vertices;
constexpr int32_t max_outline_points = slice_count + 1;
constexpr int32_t max_wedge_vertices = 6 + 12 * (max_blade_width - 1);

// The fall of the profile per slice around slice j of an n-slice profile:
// (profile[lo] - profile[hi]) / (hi - lo), lo = max(j - 1, 0), hi = min(j + 1, n - 1);
// 0 for a profile of one slice.
float profile_slope(const float* profile, int32_t n, int32_t j);

// A stretch of the side from slice a to slice b, drawn as one ring of quads.
struct WoodBand {
    int32_t a, b;
};

// The side bands of an n-slice profile: a straight stretch is one band and every change
// of slope by more than 0.001 keeps a one-slice band. Writes at most n - 1 bands into
// `out` and returns their number (0 for n < 2).
int32_t wood_bands(const float* profile, int32_t n, WoodBand* out);

// The geometry of draw_wood, slices at local x = 0.1 j (not yet centred): both end caps
// and then the side bands, as triangles. Returns the number of vertices written, at most
// max_wood_vertices; n is held to 0..512.
int32_t build_wood_vertices(const float* profile, int32_t n, LitVertex* out);

// The same triangles as build_wood_vertices, in the same order, with each ring stored once
// and the triangles as indices into the rings: the end caps' centres, then a ring of 33
// vertices for every slice that a cap or a band ends at. A ring shared by two bands is
// lit once instead of twice.
struct WoodMesh {
    int32_t vertex_count = 0;
    int32_t index_count = 0;
};
constexpr int32_t max_wood_mesh_vertices = 2 + slice_count * (wood_angle_steps + 1);
static_assert(max_wood_mesh_vertices <= 65536, "ring indices are 16-bit");
WoodMesh build_wood_mesh(const float* profile, int32_t n, LitVertex* vertices, uint16_t* indices);

// The same with the side bands given: `band_count` bands that follow each other from
// slice 0 to slice n - 1.
WoodMesh build_wood_mesh(const float* profile, int32_t n, const WoodBand* bands, int32_t band_count,
                         LitVertex* vertices, uint16_t* indices);

// The blade wedge of a blade `width` slices wide whose edge lies at `edge` (profile
// units): two end triangles, then the upper and lower faces from the edge to the back.
// Returns the number of vertices, 6 + 12 (width - 1), or 0 for a width below 1.
int32_t build_blade_wedge(const float* edge, int32_t width, LitVertex* out);

// The silhouette of a 512-slice profile in the plane y = 0: its first and last points and
// a point wherever the slope changes. Returns the number of points (2 to 513).
int32_t build_profile_outline(const float* profile, const float colour[4], ColouredVertex* out);

// Whether the tool has a blade of steel to draw: the lightsaber and the sanding hands
// have none.
bool tool_has_blade(const ToolSpec& tool);

// Draws slices 0..n-1 of the profile, textured with "wood.png" and lit, centred on the
// local origin along x. n is held to 0..512; nothing is drawn for 0. Of the rings of
// build_wood_mesh it draws the fewest that keep the outline within half a pixel of theirs
// in the current view (the GL matrices and viewport), see wood_rings.h.
void draw_wood(const float* profile, int32_t n);

// Draws the tool at the current matrix: its blade wedge from `edge` (but the lightsaber
// and the sanding hand have none) and its model.
void draw_tool(const ToolSpec& tool, const float* edge);

// Draws the profile's outline as a line strip in `colour`.
void draw_profile_outline(const float* profile, const float colour[4]);

// What the wood and tool drawing load on first use. Tests reset it by assigning a fresh one.
struct WoodRenderState {
    GLuint wood_texture = no_texture;
    bool tool_models_loaded = false;
    int32_t drawn_rings = 0; // the rings of the piece drawn last
    Model tool_models[std::size(tool_model_files)];
};
extern WoodRenderState wood_render;
