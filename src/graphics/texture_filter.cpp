/*
 * Picks the minifying filter of a texture from how a mesh using it looks in the current GL view.
 * current_screen_view takes the combined projection and modelview matrix and the viewport size.
 * texel_steps carries each triangle into clip space, clips it to the view, and lets
 * add_polygon_steps add how many texels one screen pixel crosses. minifying_filter turns the
 * summed area of over-minified polygons into GL_LINEAR or mipmapped filtering. filter_for_view
 * binds the texture, runs these steps, and reuses a remembered choice while the view is
 * byte-for-byte the same.
 */
#include "graphics/texture_filter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// A corner of a clipped triangle: clip-space position and texture coordinate in texels.
struct ClipCorner {
    // w is the clip-space w; u and v are already multiplied by the texture's size, so they count
    // texels.
    float x, y, z, w, u, v;
};

// The largest polygon clipping a triangle to the six planes can leave.
constexpr int max_corners = 9;

// Keeps the part of the polygon where plane(c) >= 0.
template <class Plane>
int clip_polygon(const ClipCorner* in, int count, ClipCorner* out, Plane plane) {
    // Each input edge adds at most two corners: its kept start corner and the point where it
    // crosses the plane.
    int n = 0;
    for (int i = 0; i < count; ++i) {
        const ClipCorner& a = in[i];
        const ClipCorner& b = in[(i + 1) % count];
        const float da = plane(a), db = plane(b);
        if (da >= 0)
            out[n++] = a;
        if ((da >= 0) != (db >= 0)) {
            // The fraction of the edge where plane() reaches zero: for da = 2 and db = -1, t = 2 /
            // 3. All six values are interpolated linearly, which holds in clip space before the
            // divide by w.
            const float t = da / (da - db);
            out[n++] =
                ClipCorner{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z),
                           a.w + t * (b.w - a.w), a.u + t * (b.u - a.u), a.v + t * (b.v - a.v)};
        }
    }
    return n;
}

// Clips in place, switching between `corners` and `other`; `corners` must have room for
// max_corners. The first plane keeps w above 1e-5, so the 1 / w taken later stays finite and
// positive.
int clip_to_view(ClipCorner* corners, int count) {
    ClipCorner other[max_corners];
    count = clip_polygon(corners, count, other, [](const ClipCorner& c) { return c.w - 1e-5f; });
    count = clip_polygon(other, count, corners, [](const ClipCorner& c) { return c.w + c.x; });
    count = clip_polygon(corners, count, other, [](const ClipCorner& c) { return c.w - c.x; });
    count = clip_polygon(other, count, corners, [](const ClipCorner& c) { return c.w + c.y; });
    count = clip_polygon(corners, count, other, [](const ClipCorner& c) { return c.w - c.y; });
    count = clip_polygon(other, count, corners, [](const ClipCorner& c) { return c.w + c.z; });
    count = clip_polygon(corners, count, other, [](const ClipCorner& c) { return c.w - c.z; });
    // Seven passes leave the result in `other`, so it is copied back.
    std::copy(other, other + count, corners);
    return count;
}

// The texels a pixel step crosses at each corner of a polygon seen in the view. On the
// screen, u / w, v / w and 1 / w change linearly; their gradients give u's and v's
// (perspective-correct) at any point.
// Adds the polygon's largest step and, where that is over one texel, its area on the screen.
void add_polygon_steps(const ClipCorner* c, int count, float width, float height,
                       TexelSteps& steps) {
    // q is 1 / w; sx and sy are pixel coordinates (x = -1 maps to 0, x = 1 to width); a and b are
    // u / w and v / w.
    float sx[max_corners], sy[max_corners], q[max_corners], a[max_corners], b[max_corners];
    for (int i = 0; i < count; ++i) {
        q[i] = 1 / c[i].w;
        sx[i] = (c[i].x * q[i] + 1) * 0.5f * width;
        sy[i] = (c[i].y * q[i] + 1) * 0.5f * height;
        a[i] = c[i].u * q[i];
        b[i] = c[i].v * q[i];
    }
    // The gradients from the fan triangle of the largest area (the polygon is flat).
    int best = 0;
    float best_area = 0;
    // area is twice the area of the fan triangle (0, i, i + 1), used only for comparing.
    for (int i = 1; i + 1 < count; ++i) {
        const float area = std::fabs((sx[i] - sx[0]) * (sy[i + 1] - sy[0]) -
                                     (sx[i + 1] - sx[0]) * (sy[i] - sy[0]));
        if (area > best_area) {
            best_area = area;
            best = i;
        }
    }
    // A polygon of no area on the screen covers no pixel.
    if (!(best_area > 1e-4f))
        return;
    const float x1 = sx[best] - sx[0], y1 = sy[best] - sy[0];
    const float x2 = sx[best + 1] - sx[0], y2 = sy[best + 1] - sy[0];
    const float det = x1 * y2 - x2 * y1;
    // Solves f1 = fx * x1 + fy * y1 and f2 = fx * x2 + fy * y2 by Cramer's rule.
    auto gradient = [&](const float* f, float& fx, float& fy) {
        const float f1 = f[best] - f[0], f2 = f[best + 1] - f[0];
        fx = (f1 * y2 - f2 * y1) / det;
        fy = (x1 * f2 - x2 * f1) / det;
    };
    float qx, qy, ax, ay, bx, by;
    gradient(q, qx, qy);
    gradient(a, ax, ay);
    gradient(b, bx, by);
    float largest = 0;
    for (int i = 0; i < count; ++i) {
        const float u = a[i] / q[i], v = b[i] / q[i];
        // Since u = a / q, its change per pixel is (a' - u * q') / q.
        const float ux = (ax - u * qx) / q[i], uy = (ay - u * qy) / q[i];
        const float vx = (bx - v * qx) / q[i], vy = (by - v * qy) / q[i];
        // Steps differ from corner to corner, so the largest at any corner is kept.
        largest = std::max({largest, std::sqrt(ux * ux + vx * vx), std::sqrt(uy * uy + vy * vy)});
    }
    steps.largest = std::max(steps.largest, largest);
    if (largest > 1) {
        // Shoelace sum of the clipped polygon's corners.
        float twice_area = 0;
        for (int i = 0; i < count; ++i) {
            const int j = (i + 1) % count;
            twice_area += sx[i] * sy[j] - sx[j] * sy[i];
        }
        steps.minified_pixels += 0.5f * std::fabs(twice_area);
    }
}

} // namespace

// The product is stored column-major like GL's matrices: row r of column c at 4 * c + r. The
// viewport's origin is dropped; only its size is kept.
ScreenView current_screen_view() {
    float projection[16], modelview[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    ScreenView view;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            float sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += projection[4 * k + r] * modelview[4 * c + k];
            view.clip[4 * c + r] = sum;
        }
    view.width = static_cast<float>(viewport[2]);
    view.height = static_cast<float>(viewport[3]);
    return view;
}

// Each vertex takes `stride` floats, position at 0 to 2 and texture coordinates at `uv`. Only
// whole triangles count; one or two vertices left at the end are ignored.
TexelSteps texel_steps(const ScreenView& view, const float* vertices, int stride, int uv,
                       int vertex_count, int texture_width, int texture_height) {
    const float* m = view.clip;
    const float tw = static_cast<float>(texture_width), th = static_cast<float>(texture_height);
    TexelSteps steps;
    for (int t = 0; t + 2 < vertex_count; t += 3) {
        ClipCorner corners[max_corners];
        for (int i = 0; i < 3; ++i) {
            const float* p = vertices + static_cast<long>(t + i) * stride;
            corners[i] = ClipCorner{m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12],
                                    m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13],
                                    m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14],
                                    m[3] * p[0] + m[7] * p[1] + m[11] * p[2] + m[15],
                                    p[uv] * tw,
                                    p[uv + 1] * th};
        }
        // Fewer than three corners: the triangle lies outside the view.
        const int count = clip_to_view(corners, 3);
        if (count >= 3)
            add_polygon_steps(corners, count, view.width, view.height, steps);
    }
    return steps;
}

// GL_LINEAR while the over-minified pixels are at most minified_share of the viewport's pixels.
GLint minifying_filter(const TexelSteps& steps, const ScreenView& view) {
    const float allowed = view.width * view.height * minified_share;
    return steps.minified_pixels <= allowed ? GL_LINEAR : GL_LINEAR_MIPMAP_LINEAR;
}

void filter_for_view(GLuint texture, const ScreenView& view, const float* vertices, int stride,
                     int uv, int vertex_count, FilterChoice* remembered) {
    // The GL keeps a filter set again to the same value as it was.
    glBindTexture(GL_TEXTURE_2D, texture);
    // A filter of 0 marks nothing remembered yet. Any change to the matrix or the viewport size
    // gives a different byte pattern and a fresh computation.
    if (remembered != nullptr && remembered->filter != 0 &&
        std::memcmp(&remembered->view, &view, sizeof view) == 0) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, remembered->filter);
        return;
    }
    GLint width = 0, height = 0;
    // The base level's size turns texture coordinates into texels.
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    const TexelSteps steps = texel_steps(view, vertices, stride, uv, vertex_count, width, height);
    const GLint filter = minifying_filter(steps, view);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    if (remembered != nullptr)
        *remembered = FilterChoice{view, filter};
}
