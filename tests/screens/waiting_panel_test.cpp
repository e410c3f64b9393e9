// The high-score screen's panel of waiting scores: what it says, cut to its room, and where
// it lies at every window size.
#include "platform/window.h"
#include "screens/highscore_screen.h"
#include "screens/waiting_scores_panel.h"
#include "screens/widgets.h"
#include "screens_fixture.h"

#include <gtest/gtest.h>

namespace {
// One pixel a byte, so that the tests can say exactly what fits.
int bytes_wide(const std::string& text) {
    return int(text.size());
}

WaitingScoresPanel panel_of(int waiting, std::vector<WaitingScoresPanel::Row> rows,
                            std::string problem = "") {
    WaitingScoresPanel panel;
    panel.waiting = waiting;
    panel.rows = std::move(rows);
    panel.problem = std::move(problem);
    return panel;
}

const WaitingScoresPanel::Row sent{4200, "Ann", {SubmissionFate::sent, ""}};
const WaitingScoresPanel::Row refused{90, "Bo", {SubmissionFate::refused, "wrong signature"}};
const WaitingScoresPanel::Row waiting{7, "Cy", {SubmissionFate::waiting, "Can not to connect"}};
} // namespace

TEST(WaitingScoresPanel, SaysHowManyWaitAndWhatBecameOfEach) {
    using Lines = std::vector<std::string>;
    struct Case {
        const char* what;
        WaitingScoresPanel panel;
        int room, max_lines;
        Lines lines;
    };
    const Case cases[] = {
        {"nothing kept", panel_of(0, {}), 200, 10, {}},
        {"all sent or refused",
         panel_of(0, {sent, refused}),
         200,
         10,
         {"No score waiting for the server", "4200 Ann: sent", "90 Bo: refused (wrong signature)"}},
        {"one still waiting",
         panel_of(1, {sent, waiting}),
         200,
         10,
         {"1 score waiting for the server", "(sent again when the high scores open)",
          "4200 Ann: sent", "7 Cy: waiting (Can not to connect)"}},
        {"several waiting",
         panel_of(3, {}),
         200,
         10,
         {"3 scores waiting for the server", "(sent again when the high scores open)"}},
        {"a database that cannot keep them",
         panel_of(0, {}, "Your score could not be kept for later: disk full"),
         200,
         10,
         {"Your score could not be kept for later: disk full"}},
        {"lines cut to the room",
         panel_of(0, {refused}),
         20,
         10,
         {"No score waiting ...", "90 Bo: refused (w..."}},
        {"more rows than lines",
         panel_of(0, {sent, sent, sent, sent}),
         200,
         3,
         {"No score waiting for the server", "4200 Ann: sent", "and 3 more"}},
        {"no room at all", panel_of(0, {sent}), 200, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(waiting_scores_lines(c.panel, c.room, c.max_lines, bytes_wide), c.lines);
    }
}

// Under the title and above the status line in the left half, clear of the list, the name
// entry and the back button, with room for a few lines even in the smallest window.
TEST_F(ScreensTest, TheWaitingScoresPanelKeepsItsPlaceAtEverySize) {
    const struct { int w, h; } sizes[] = {{640, 480}, {1024, 768}, {1920, 1080}, {640, 900}};
    highscore_loop.draw(); // loads the title picture
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.w) + " x " + std::to_string(size.h));
        resize_screen(size.w, size.h);
        const Rect panel = waiting_scores_area();
        const Rect title{10, 10, highscore_state.highscores_sprite.width,
                         highscore_state.highscores_sprite.height};
        EXPECT_GE(panel.y, title.bottom());
        EXPECT_LE(panel.bottom(), size.h / 2 - 50) << "the status line";
        EXPECT_LE(panel.right(), size.w / 2) << "the list";
        EXPECT_LE(panel.bottom(), back_button_area().y);
        EXPECT_GE(panel.height, 4 * TTF_FontLineSkip(ui_font));
    }
}
