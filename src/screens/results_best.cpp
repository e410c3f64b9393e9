/*
 * Holds the personal-best line of the results screen in personal_best_line. show_personal_best
 * fills it and renders both labels, announce_personal_best reports a new best on standard output,
 * and draw_personal_best draws it each frame while shown. hide_personal_best turns it off again.
 */
#include "screens/results_best.h"

#include "base/format.h"
#include "graphics/draw.h"
#include "graphics/gl_scope.h"
#include "platform/window.h"
#include "screens/widgets.h"

#include <cstdio>

PersonalBestLine personal_best_line;

namespace {
// The cheer is drawn at twice the size of the text, under the best before.
constexpr int cheer_scale = 2;
constexpr int line_gap = 4;
} // namespace

bool beats_best(std::optional<int32_t> best_before, int32_t money) {
    // No best before gives false, and equal money is not a new best.
    return best_before && money > *best_before;
}

void show_personal_best(std::optional<int32_t> best_before, int32_t money) {
    PersonalBestLine& line = personal_best_line;
    line.shown = true;
    line.best_before = best_before;
    line.money = money;
    line.new_best = beats_best(best_before, money);
    render_label(line.best_text, ui_font,
                 best_before ? format_string("Personal best before: %d", *best_before)
                             : std::string("First finished run of this level"));
    render_label(line.cheer_text, ui_font, "New best!");
}

void announce_personal_best() {
    if (!personal_best_line.shown || !personal_best_line.new_best)
        return;
    std::printf("results: new best\n");
    std::fflush(stdout);
}

void hide_personal_best() {
    personal_best_line.shown = false;
}

Rect personal_best_area() {
    // At 800 by 600 the area is x 440, y 196, 260 by 64.
    return {screen_width / 2 + 40, screen_height / 2 - 104, 260, 64};
}

void draw_personal_best() {
    const PersonalBestLine& line = personal_best_line;
    if (!line.shown)
        return;
    const Rect area = personal_best_area();
    draw_label_at(line.best_text, static_cast<float>(area.x), static_cast<float>(area.y));
    if (!line.new_best)
        return;
    // MatrixScope keeps the translate and scale from reaching later drawing. The cheer sits
    // line_gap below the best text and is drawn at twice the size.
    MatrixScope scope;
    glTranslatef(static_cast<float>(area.x),
                 static_cast<float>(area.y + line.best_text.height + line_gap), 0);
    glScalef(cheer_scale, cheer_scale, 1);
    glColor4f(1, 0.85f, 0.3f, 1);
    draw_label(line.cheer_text);
    glColor4f(1, 1, 1, 1);
}
