/*
 * Paints a rounded wooden plank into a raster one pixel at a time, working from the signed
 * distance to the rounded rectangle. The colour is built up from the grain, a lit or shaded band
 * along the edge, a gentle brightness falloff from top to bottom, and a dark rim. The result is
 * then blended using the antialiased coverage multiplied by the style's opacity.
 */
#include "panel.h"

#include "palette.h"

#include <algorithm>
#include <cmath>

void wood_panel(Raster& r, float x0, float y0, float x1, float y1, const PanelStyle& style) {
    // Both grain axes are divided by the longer side, so the grain keeps its proportions on wide
    // planks instead of stretching.
    float span = std::max(x1 - x0, y1 - y0);
    for (int y = 0; y < r.height; ++y) {
        for (int x = 0; x < r.width; ++x) {
            float px = x + 0.5f, py = y + 0.5f;
            float d = sd_round_rect(px, py, x0, y0, x1, y1, style.radius);
            float k = coverage(d);
            if (k <= 0) {
                continue;
            }
            float u = (px - x0) / span, v = (py - y0) / span;
            Colour c = wood_grain(u, v, style.light, style.dark, style.rings, style.seed);
            // Light from above: the top edge catches it, the bottom edge falls into shade.
            float inner = -d;
            if (inner < style.bevel) {
                // t is 1 right at the edge and falls to 0 at a depth of bevel pixels inside.
                float t = 1 - inner / style.bevel;
                float ny = std::clamp((py - (y0 + y1) * 0.5f) / ((y1 - y0) * 0.5f), -1.0f, 1.0f);
                float nx = std::clamp((px - (x0 + x1) * 0.5f) / ((x1 - x0) * 0.5f), -1.0f, 1.0f);
                // ny is negative in the upper half, so pixels near the top edge get a positive lit
                // value and are lightened, while bottom ones are darkened with ink.
                float lit = -0.8f * ny - 0.3f * nx; // up-left is bright
                c = lit > 0 ? mix(c, Colour{1, 0.93f, 0.8f, 1}, 0.45f * t * lit)
                            : mix(c, palette::ink, -0.55f * t * lit);
            }
            // A soft dome: the middle is a little brighter than the ends.
            float cy = (py - y0) / (y1 - y0);
            c = scaled(c, 1.05f - 0.18f * (cy - 0.35f) * (cy - 0.35f));
            if (inner < style.rim) {
                // The expression reduces to rim - inner, clamped: full ink up to a depth of rim -
                // 1, fading to none at depth rim. With rim 2, depth 0.5 gives 1 and depth 1.5
                // gives 0.5.
                c = mix(c, palette::ink, std::clamp(1.0f - (inner - style.rim + 1.0f), 0.0f, 1.0f));
            }
            c.a = 1;
            r.blend(x, y, c, k * style.opacity);
        }
    }
}
