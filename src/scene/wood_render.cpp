#include "scene/wood_render.h"

#include "graphics/gl_scope.h"
#include "graphics/texture.h"
#include "scene/wood_rings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <numbers>

WoodRenderState wood_render;

namespace {

// How far a ring's normal may turn when rings are left out: about a degree, a change of
// shade of a level or two.
constexpr float ring_normal_tolerance = 0.02f;

constexpr float wood_diffuse[4] = {1, 1, 1, 1};
constexpr float blade_diffuse[4] = {0.5f, 0.5f, 0.7f, 1.0f};
constexpr float tool_specular[4] = {0.4f, 0.4f, 0.4f, 1.0f};
constexpr float no_specular[4] = {0, 0, 0, 1};

// Where the blade's cutting edge runs, and how thick its back is.
constexpr float blade_edge_y = 10;
constexpr float blade_half_thickness = 0.2f;

constexpr int32_t lightsaber_model = 4;
constexpr int32_t hand_model = 5;

constexpr float unit = world_units_per_profile_unit;

// The 33 directions round the axis (the last equal to the first, so a ring closes):
// angles worked out in double, used in single precision.
struct Ring {
    float c[wood_angle_steps + 1];
    float s[wood_angle_steps + 1];
};
const Ring ring = [] {
    Ring r{};
    for (int32_t k = 0; k <= wood_angle_steps; ++k) {
        double a = 2.0 * k * std::numbers::pi / wood_angle_steps;
        r.c[k] = static_cast<float>(std::cos(a));
        r.s[k] = static_cast<float>(std::sin(a));
    }
    return r;
}();

// The ring of slice j of an n-slice profile: positions at radius 6 p[j], normals leaning
// with the fall of the profile around j, and the wood picture projected along the axis.
// A slice with no neighbour (a one-slice piece) gets plain radial normals.
void slice_ring(const float* p, int32_t n, int32_t j, LitVertex* out) {
    const int32_t lo = std::max(j - 1, 0), hi = std::min(j + 1, n - 1);
    const float nx = unit * (p[lo] - p[hi]);
    const float spread = static_cast<float>(std::max(hi - lo, 1));
    const float x = slice_length * static_cast<float>(j);
    const float radius = unit * p[j];
    for (int32_t k = 0; k <= wood_angle_steps; ++k) {
        const float y = radius * ring.c[k], z = radius * ring.s[k];
        out[k] = LitVertex{x,
                           y,
                           z,
                           nx,
                           spread * ring.c[k],
                           spread * ring.s[k],
                           static_cast<float>(0.1 * static_cast<double>(y)),
                           static_cast<float>(0.1 * static_cast<double>(z))};
    }
}

// Both end caps, a fan of 32 wedges each, left and right wedge by wedge.
LitVertex* emit_caps(const LitVertex* first, const LitVertex* last, float last_x, LitVertex* out) {
    const LitVertex left_centre{0, 0, 0, -1, 0, 0, 0, 0};
    const LitVertex right_centre{last_x, 0, 0, 1, 0, 0, 0, 0};
    for (int32_t k = 0; k < wood_angle_steps; ++k) {
        *out++ = first[k + 1];
        *out++ = first[k];
        *out++ = left_centre;
        *out++ = last[k];
        *out++ = last[k + 1];
        *out++ = right_centre;
    }
    return out;
}

// One band of 32 quads from ring a to ring b.
LitVertex* emit_band(const LitVertex* a, const LitVertex* b, LitVertex* out) {
    for (int32_t k = 0; k < wood_angle_steps; ++k) {
        out[0] = a[k];
        out[1] = a[k + 1];
        out[2] = b[k];
        out[3] = a[k + 1];
        out[4] = b[k + 1];
        out[5] = b[k];
        out += 6;
    }
    return out;
}

// The rings of an indexed piece: where each slice's ring starts in the vertex array, made
// the first time a cap or a band needs it.
class RingStore {
  public:
    RingStore(const float* profile, int32_t n, LitVertex* vertices)
        : profile_(profile), n_(n), vertices_(vertices) {
        std::fill(first_, first_ + n, uint16_t{0});
    }
    // The vertex index of corner k of slice j's ring.
    uint16_t ring(int32_t j) {
        if (first_[j] == 0) {
            first_[j] = static_cast<uint16_t>(count_);
            slice_ring(profile_, n_, j, vertices_ + count_);
            count_ += wood_angle_steps + 1;
        }
        return first_[j];
    }
    uint16_t add(const LitVertex& v) {
        vertices_[count_] = v;
        return static_cast<uint16_t>(count_++);
    }
    int32_t count() const { return count_; }

  private:
    const float* profile_;
    int32_t n_;
    LitVertex* vertices_;
    int32_t count_ = 0;
    uint16_t first_[slice_count]; // 0: not made yet (index 0 is always a cap's centre)
};

// The buffers the drawing routines fill every frame, so that drawing never allocates.
LitVertex wood_mesh_vertices[max_wood_mesh_vertices];
uint16_t wood_mesh_indices[max_wood_vertices];
ColouredVertex outline_vertices[max_outline_points];
LitVertex wedge_vertices[max_wedge_vertices];

void load_tool_models() {
    for (size_t i = 0; i < std::size(tool_model_files); ++i)
        load_model(wood_render.tool_models[i], tool_model_files[i]);
    wood_render.tool_models_loaded = true;
}

} // namespace

float profile_slope(const float* profile, int32_t n, int32_t j) {
    const int32_t lo = std::max(j - 1, 0), hi = std::min(j + 1, n - 1);
    if (hi <= lo)
        return 0;
    return (profile[lo] - profile[hi]) / static_cast<float>(hi - lo);
}

int32_t wood_bands(const float* profile, int32_t n, WoodBand* out) {
    if (n < 2)
        return 0;
    int32_t count = 0;
    int32_t last = 0;
    float reference = profile_slope(profile, n, 0);
    for (int32_t j = 1; j <= n - 2; ++j) {
        const float slope = profile_slope(profile, n, j);
        if (std::fabs(reference - slope) > 0.001f) {
            if (last != j - 1)
                out[count++] = WoodBand{last, j - 1};
            out[count++] = WoodBand{j - 1, j};
            last = j;
            reference = slope;
        }
    }
    if (last != n - 1)
        out[count++] = WoodBand{last, n - 1};
    return count;
}

int32_t build_wood_vertices(const float* profile, int32_t n, LitVertex* out) {
    n = std::clamp(n, 0, slice_count);
    if (n == 0)
        return 0;
    LitVertex* const start = out;

    LitVertex first[wood_angle_steps + 1], last[wood_angle_steps + 1];
    slice_ring(profile, n, 0, first);
    slice_ring(profile, n, n - 1, last);
    out = emit_caps(first, last, slice_length * static_cast<float>(n - 1), out);

    // Straight stretches become one long band; every change of slope keeps a one-slice
    // band, so the rings at both ends of each band are all that is needed.
    WoodBand bands[slice_count];
    const int32_t band_count = wood_bands(profile, n, bands);
    LitVertex a[wood_angle_steps + 1], b[wood_angle_steps + 1];
    int32_t ring_b = -1;
    for (int32_t i = 0; i < band_count; ++i) {
        // Bands follow each other, so this band's first ring is usually the last one's end.
        if (bands[i].a == ring_b)
            std::copy(std::begin(b), std::end(b), a);
        else
            slice_ring(profile, n, bands[i].a, a);
        slice_ring(profile, n, bands[i].b, b);
        ring_b = bands[i].b;
        out = emit_band(a, b, out);
    }
    return static_cast<int32_t>(out - start);
}

WoodMesh build_wood_mesh(const float* profile, int32_t n, LitVertex* vertices, uint16_t* indices) {
    n = std::clamp(n, 0, slice_count);
    WoodBand bands[slice_count];
    const int32_t band_count = wood_bands(profile, n, bands);
    return build_wood_mesh(profile, n, bands, band_count, vertices, indices);
}

WoodMesh build_wood_mesh(const float* profile, int32_t n, const WoodBand* bands, int32_t band_count,
                         LitVertex* vertices, uint16_t* indices) {
    n = std::clamp(n, 0, slice_count);
    if (n == 0)
        return {};
    RingStore rings(profile, n, vertices);
    uint16_t* out = indices;

    // The caps, wedge by wedge as build_wood_vertices lays them out.
    const uint16_t left_centre = rings.add(LitVertex{0, 0, 0, -1, 0, 0, 0, 0});
    const uint16_t right_centre =
        rings.add(LitVertex{slice_length * static_cast<float>(n - 1), 0, 0, 1, 0, 0, 0, 0});
    const uint16_t first = rings.ring(0), last = rings.ring(n - 1);
    for (int32_t k = 0; k < wood_angle_steps; ++k) {
        const auto k0 = static_cast<uint16_t>(k), k1 = static_cast<uint16_t>(k + 1);
        *out++ = static_cast<uint16_t>(first + k1);
        *out++ = static_cast<uint16_t>(first + k0);
        *out++ = left_centre;
        *out++ = static_cast<uint16_t>(last + k0);
        *out++ = static_cast<uint16_t>(last + k1);
        *out++ = right_centre;
    }

    // The side bands, 32 quads each.
    for (int32_t i = 0; i < band_count; ++i) {
        const uint16_t a = rings.ring(bands[i].a), b = rings.ring(bands[i].b);
        for (int32_t k = 0; k < wood_angle_steps; ++k) {
            const auto k0 = static_cast<uint16_t>(k), k1 = static_cast<uint16_t>(k + 1);
            *out++ = static_cast<uint16_t>(a + k0);
            *out++ = static_cast<uint16_t>(a + k1);
            *out++ = static_cast<uint16_t>(b + k0);
            *out++ = static_cast<uint16_t>(a + k1);
            *out++ = static_cast<uint16_t>(b + k1);
            *out++ = static_cast<uint16_t>(b + k0);
        }
    }
    return WoodMesh{rings.count(), static_cast<int32_t>(out - indices)};
}

int32_t build_blade_wedge(const float* edge, int32_t width, LitVertex* out) {
    if (width < 1)
        return 0;
    width = std::min(width, max_blade_width);
    LitVertex* const start = out;
    const float t = blade_half_thickness;
    auto x_of = [](int32_t j) { return slice_length * static_cast<float>(j); };

    // The two ends of the wedge.
    const float x1 = x_of(width - 1);
    *out++ = LitVertex{0, blade_edge_y, unit * edge[0], -1, 0, 0, 0, 0};
    *out++ = LitVertex{0, 0, -t, -1, 0, 0, 0, 0};
    *out++ = LitVertex{0, 0, t, -1, 0, 0, 0, 0};
    *out++ = LitVertex{x1, blade_edge_y, unit * edge[width - 1], 1, 0, 0, 0, 0};
    *out++ = LitVertex{x1, 0, t, 1, 0, 0, 0, 0};
    *out++ = LitVertex{x1, 0, -t, 1, 0, 0, 0, 0};

    // The edge point of blade slice j, its normal turned up (sign 1) or down (-1).
    auto edge_point = [&](int32_t j, float sign) {
        const int32_t lo = std::max(j - 1, 0), hi = std::min(j + 1, width - 1);
        const float nx = unit * (edge[lo] - edge[hi]);
        const float nz = static_cast<float>(hi - lo);
        return LitVertex{x_of(j), blade_edge_y, unit * edge[j], sign * nx, 0, sign * nz, 0, 0};
    };
    auto back_top = [&](int32_t j) { return LitVertex{x_of(j), 0, t, 0, 0, 1, 0, 0}; };
    auto back_bottom = [&](int32_t j) { return LitVertex{x_of(j), 0, -t, 0, 0, -1, 0, 0}; };

    // Upper and lower faces, from the edge down to the back.
    for (int32_t i = 0; i + 1 < width; ++i) {
        *out++ = edge_point(i + 1, 1);
        *out++ = edge_point(i, 1);
        *out++ = back_top(i + 1);
        *out++ = edge_point(i, 1);
        *out++ = back_top(i);
        *out++ = back_top(i + 1);

        *out++ = edge_point(i, -1);
        *out++ = edge_point(i + 1, -1);
        *out++ = back_bottom(i);
        *out++ = edge_point(i + 1, -1);
        *out++ = back_bottom(i + 1);
        *out++ = back_bottom(i);
    }
    return static_cast<int32_t>(out - start);
}

int32_t build_profile_outline(const float* profile, const float colour[4], ColouredVertex* out) {
    int32_t count = 0;
    auto add = [&](float x, float value) {
        out[count++] =
            ColouredVertex{x, 0, unit * value, colour[0], colour[1], colour[2], colour[3]};
    };
    add(0, profile[0]);
    float reference = profile_slope(profile, slice_count, 0);
    for (int32_t j = 1; j < slice_count; ++j) {
        const float slope = profile_slope(profile, slice_count, j);
        if (std::fabs(reference - slope) > 0.001f) {
            add(slice_length * static_cast<float>(j), profile[j]);
            reference = slope;
        }
    }
    add(51.1f, profile[slice_count - 1]);
    return count;
}

void draw_wood(const float* profile, int32_t n) {
    if (wood_render.wood_texture == no_texture)
        wood_render.wood_texture = load_texture("wood.png");
    n = std::clamp(n, 0, slice_count);
    if (n == 0)
        return;

    EnabledCaps caps;
    caps.enable(GL_TEXTURE_2D);
    caps.enable(GL_LIGHTING);
    MatrixScope matrix;
    // The drawn slices are centred on the origin.
    glTranslatef(-0.5f * slice_length * static_cast<float>(n), 0, 0);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, wood_diffuse);
    glBindTexture(GL_TEXTURE_2D, wood_render.wood_texture);

    // The rings that keep the outline within half a pixel of the one through them all.
    RingView view{};
    glGetFloatv(GL_MODELVIEW_MATRIX, view.modelview);
    glGetFloatv(GL_PROJECTION_MATRIX, view.projection);
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    view.width = static_cast<float>(viewport[2]);
    view.height = static_cast<float>(viewport[3]);
    int32_t rings[slice_count], kept[slice_count];
    float tolerance[slice_count];
    const int32_t ring_count = band_rings(profile, n, rings);
    ring_tolerances(view, profile, rings, ring_count, 0.5f, tolerance);
    const int32_t kept_count =
        simplify_rings(profile, n, rings, tolerance, ring_count, ring_normal_tolerance, kept);
    WoodBand bands[slice_count];
    int32_t band_count = 0;
    for (int32_t i = 0; i + 1 < kept_count; ++i)
        bands[band_count++] = WoodBand{kept[i], kept[i + 1]};
    wood_render.drawn_rings = kept_count;

    const WoodMesh mesh =
        build_wood_mesh(profile, n, bands, band_count, wood_mesh_vertices, wood_mesh_indices);
    draw_lit_elements(GL_TRIANGLES, &wood_mesh_vertices[0].x, wood_mesh_indices, mesh.index_count);
}

bool tool_has_blade(const ToolSpec& tool) {
    return tool.model != lightsaber_model && tool.model != hand_model;
}

void draw_tool(const ToolSpec& tool, const float* edge) {
    if (!wood_render.tool_models_loaded)
        load_tool_models();

    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, tool_specular);
    if (tool_has_blade(tool)) {
        const int32_t width = blade_shapes[tool.slot].width;
        EnabledCaps caps;
        caps.enable(GL_LIGHTING);
        MatrixScope matrix;
        glTranslatef(-0.5f * slice_length * static_cast<float>(width), 0, 0);
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, blade_diffuse);
        const int32_t count = build_blade_wedge(edge, width, wedge_vertices);
        draw_lit_array(GL_TRIANGLES, &wedge_vertices[0].x, count);
    }
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, no_specular);

    MatrixScope matrix;
    // The hand's model stands on the line of the cutting edge.
    if (tool.model == hand_model)
        glTranslatef(0, blade_edge_y, 0);
    draw_model(wood_render.tool_models[tool.model]);
}

void draw_profile_outline(const float* profile, const float colour[4]) {
    const int32_t count = build_profile_outline(profile, colour, outline_vertices);
    draw_coloured_array(GL_LINE_STRIP, &outline_vertices[0].x, count);
}
