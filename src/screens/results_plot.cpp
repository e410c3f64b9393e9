#include "screens/results_plot.h"

#include "graphics/draw.h"
#include "graphics/gl_scope.h"
#include "platform/window.h"
#include "scene/overlay_panel.h"
#include "screens/piece_row.h"
#include "turning/live_game.h"
#include "turning/piece_plot.h"

#include <algorithm>

ResultsPlotState results_plots;

namespace {
// Room left under a label's two lines before the plot starts.
constexpr int label_room = 34;
// A plot is this much narrower than one preview's spacing, and never wider than this.
constexpr int plot_gap = 20, widest_plot = 260;
// The coloured strip along the bottom, and the margin inside the panel.
constexpr float strip_height = 6, margin = 3;

// A point on the way from one colour to the next.
PlotColour mix(PlotColour a, PlotColour b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

void push(std::vector<float>& v, float x, float y, PlotColour c, float alpha) {
    v.insert(v.end(), {x, y, 0, c.r, c.g, c.b, alpha});
}

// Two triangles of one colour from (x0, y0) to (x1, y1).
void push_box(std::vector<float>& v, float x0, float y0, float x1, float y1, PlotColour c,
              float alpha) {
    push(v, x0, y0, c, alpha), push(v, x0, y1, c, alpha), push(v, x1, y0, c, alpha);
    push(v, x0, y1, c, alpha), push(v, x1, y1, c, alpha), push(v, x1, y0, c, alpha);
}

void draw_plot(const PiecePlot& plot, const RectF& area, std::vector<float>& v) {
    draw_panel(Rect{static_cast<int>(area.x), static_cast<int>(area.y),
                    static_cast<int>(area.width), static_cast<int>(area.height)},
               0.7f);
    EnabledCaps caps; // the panel switched blending off again
    caps.enable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    // Slices run left to right; a radius stands up from the bottom of the chart, the
    // blank's radius reaching its top.
    const float left = area.x + margin, width = area.width - 2 * margin;
    const float top = area.y + margin;
    const float strip_top = area.y + area.height - margin - strip_height;
    const float bottom = strip_top - 2;
    const float scale = plot.start_radius > 0 ? (bottom - top) / plot.start_radius : 0;
    const auto x_of = [&](int32_t i) {
        return left + width * static_cast<float>(i) / static_cast<float>(slice_count);
    };
    const auto y_of = [&](float radius) {
        return bottom - std::clamp(radius, 0.0f, plot.start_radius) * scale;
    };

    // The gap between the wood and the target, and the strip, in each slice's colour.
    v.clear();
    for (int32_t i = 0; i < slice_count; ++i) {
        const PlotSlice& s = plot.slices[i];
        const PlotColour c = badness_colour(s.badness);
        const float x0 = x_of(i), x1 = x_of(i + 1);
        float y0 = y_of(s.cut), y1 = y_of(s.target);
        if (y0 > y1)
            std::swap(y0, y1);
        if (y1 - y0 < 1) // a gap too thin to see still shows its colour
            y0 = std::min(y0, y1 - 1);
        push_box(v, x0, y0, x1, y1, c, 0.85f);
        push_box(v, x0, strip_top, x1, strip_top + strip_height, c, 1);
    }
    draw_coloured_array(GL_TRIANGLES, v.data(), static_cast<int>(v.size() / 7));

    // The target in white, the wood as it was left in the wood's own pale colour.
    for (const bool target : {true, false}) {
        v.clear();
        const PlotColour c = target ? PlotColour{1, 1, 1} : PlotColour{0.95f, 0.78f, 0.5f};
        for (int32_t i = 0; i < slice_count; ++i) {
            const PlotSlice& s = plot.slices[i];
            const float y = y_of(target ? s.target : s.cut);
            push(v, x_of(i), y, c, 1);
            push(v, x_of(i + 1), y, c, 1);
        }
        draw_coloured_array(GL_LINE_STRIP, v.data(), static_cast<int>(v.size() / 7));
    }
}
} // namespace

void set_up_results_plots(const LevelSpec& level) {
    ResultsPlotState& state = results_plots;
    state.count = std::min(piece_count(level), max_pieces);
    for (int32_t i = 0; i < state.count; ++i)
        build_piece_plot(level.pieces[i], piece_as_left(game, i), game.progress.piece_scores[i],
                         state.plots[i]);
}

RectF results_plot_area(int32_t piece) {
    const int w = screen_width, h = screen_height;
    const float width = static_cast<float>(std::min(w / 6 - plot_gap, widest_plot));
    const float height = static_cast<float>(std::clamp(h / 10, 40, 100));
    const float centre = piece_label_left(piece) + 64;
    return {centre - width / 2, static_cast<float>(piece_label_top() + label_room), width, height};
}

PlotColour badness_colour(float badness) {
    constexpr PlotColour good{0.2f, 0.8f, 0.25f}, middling{0.95f, 0.85f, 0.15f},
        bad{0.9f, 0.15f, 0.1f};
    const float b = std::clamp(badness, 0.0f, 1.0f);
    return b < 0.5f ? mix(good, middling, 2 * b) : mix(middling, bad, 2 * b - 1);
}

void draw_results_plots() {
    ResultsPlotState& state = results_plots;
    const bool textured = glIsEnabled(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_2D);
    for (int32_t i = 0; i < state.count; ++i) {
        const RectF area = results_plot_area(i);
        // A plot wholly off the screen is not drawn.
        if (area.x + area.width < 0 || area.x > static_cast<float>(screen_width))
            continue;
        draw_plot(state.plots[i], area, state.vertices);
    }
    if (textured)
        glEnable(GL_TEXTURE_2D);
    glColor4f(1, 1, 1, 1);
}
