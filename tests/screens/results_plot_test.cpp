#include "platform/window.h"
#include "screens/piece_row.h"
#include "screens/results_plot.h"
#include "screens/results_screen.h"
#include "screens/widgets.h"
#include "screens_fixture.h"
#include "turning/play_frame.h"
#include "turning/play_state.h"
#include "turning/play_update.h"
#include "turning/progress.h"
#include "turning/scoring.h"
#include "turning/wood.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

struct Size {
    int w, h;
};
const Size sizes[] = {{640, 480}, {1024, 768}, {1920, 1080}, {640, 900}};

bool overlap(const RectF& a, const RectF& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}
RectF as_float(const Rect& r) {
    return {float(r.x), float(r.y), float(r.width), float(r.height)};
}

class ResultsPlotTest : public ScreensTest {
  protected:
    // Level 1 played like this: its first piece cut exactly to the target and paid, the
    // second left on the lathe untouched when the time ran out, the third never reached.
    void play_first_level() {
        progress.current_level = &level_table[0];
        reset_level(sim);
        std::memcpy(wood.wood_profile, wood.target_profile, sizeof wood.wood_profile);
        score_piece(sim);
        note_finished_piece(sim);
        play.piece_index = 1;
        start_piece(sim);
        progress.level_over = true;
    }
    // The colour of the strip along the bottom of piece i's plot, at slice `slice`.
    static Rgb strip_colour(int32_t piece, int32_t slice) {
        const RectF area = results_plot_area(piece);
        const float x = area.x + 3 + (area.width - 6) * (float(slice) + 0.5f) / slice_count;
        return pixel(int(std::lround(x)), int(area.y + area.height - 6));
    }
};

// Every level's plots, with the row at rest, stand under their labels, one beside the other
// without touching, above the bottom of the screen; a piece scrolled to the middle has its
// plot wholly on the screen and clear of the continue button.
TEST_F(ResultsPlotTest, EachPlotStandsUnderItsPieceAtEverySize) {
    for (const Size& size : sizes) {
        resize_screen(size.w, size.h);
        for (int32_t level = 0; level < level_count; ++level) {
            SCOPED_TRACE(std::to_string(size.w) + " x " + std::to_string(size.h) + ", level " +
                         std::to_string(level + 1));
            progress.current_level = &level_table[level];
            reset_level(sim);
            piece_row.carousel = Spring{};
            enter_results_screen();
            const int32_t n = piece_row.piece_count;
            ASSERT_EQ(results_plots.count, n);
            for (int32_t i = 0; i < n; ++i) {
                const RectF plot = results_plot_area(i);
                const Label& label = piece_row.piece_labels[i];
                EXPECT_GE(plot.y, float(piece_label_top() + label.height) - 8) << "piece " << i;
                EXPECT_LE(plot.y + plot.height, float(size.h)) << "piece " << i;
                EXPECT_GE(plot.width, 60) << "piece " << i;
                EXPECT_GE(plot.height, 40) << "piece " << i;
                EXPECT_NEAR(plot.x + plot.width / 2, piece_label_left(i) + 64, 0.5f);
                if (i + 1 < n) {
                    const RectF next = results_plot_area(i + 1);
                    EXPECT_GE(next.x - (plot.x + plot.width), 10) << "piece " << i;
                }
            }
            for (int32_t i = 0; i < n; ++i) {
                // The carousel at rest with piece i in the middle.
                piece_row.carousel.value =
                    n > 1 ? (float(i) - 0.5f * float(n - 1)) / float(n - 1) : 0;
                const RectF plot = results_plot_area(i);
                EXPECT_GE(plot.x, 0) << "piece " << i;
                EXPECT_LE(plot.x + plot.width, float(size.w)) << "piece " << i;
                EXPECT_FALSE(overlap(plot, as_float(continue_button_area()))) << "piece " << i;
            }
        }
    }
}

// The drawn strips follow the pieces: green under the piece cut exactly; red under the
// grooves of the piece left untouched and of the piece never reached, green where their
// blank already had the target's shape.
TEST_F(ResultsPlotTest, TheStripsAreDrawnInEachPiecesColours) {
    play_first_level();
    for (const Size& size : {sizes[0], sizes[1]}) {
        SCOPED_TRACE(std::to_string(size.w) + " x " + std::to_string(size.h));
        resize_screen(size.w, size.h);
        piece_row.carousel = Spring{};
        enter_results_screen();
        EXPECT_TRUE(results_state.passed); // the first piece alone reaches the minimum
        for (int frame = 0; frame < 40; ++frame)
            results_loop.update(0.05f);
        results_loop.draw();
        const auto green = [](Rgb c) { return c.g > 150 && c.r < 100 && c.b < 100; };
        const auto red = [](Rgb c) { return c.r > 180 && c.g < 80 && c.b < 80; };
        for (int32_t slice : {20, 150, 256, 400}) {
            SCOPED_TRACE(slice);
            EXPECT_PRED1(green, strip_colour(0, slice));
        }
        EXPECT_PRED1(red, strip_colour(1, 150));  // a ramp left standing
        EXPECT_PRED1(green, strip_colour(1, 40)); // the blank's own shape
        EXPECT_PRED1(red, strip_colour(2, 256));  // the bump never turned
        EXPECT_PRED1(green, strip_colour(2, 40));
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

// A piece that blew up lost its whole score however well it was cut: all of its strip is
// red.
TEST_F(ResultsPlotTest, APieceThatBlewUpIsRedThroughout) {
    progress.current_level = &level_table[0];
    reset_level(sim);
    std::memcpy(wood.wood_profile, wood.target_profile, sizeof wood.wood_profile);
    wood.wood_profile[250] = 0.04f;
    progress.piece_scores[0] = 0;
    play.piece_exploded = true;
    enter_results_screen();
    ASSERT_TRUE(results_plots.plots[0].forfeited);
    for (int frame = 0; frame < 40; ++frame)
        results_loop.update(0.05f);
    results_loop.draw();
    for (int32_t slice : {20, 150, 400}) {
        const Rgb c = strip_colour(0, slice);
        EXPECT_TRUE(c.r > 180 && c.g < 80) << slice << " " << testing::PrintToString(c);
    }
}

} // namespace
