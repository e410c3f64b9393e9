#include "game_run.h"

#include <gtest/gtest.h>

namespace {

// Start, then the mission screen's continue button: play begins at about frame 7.
const char* start_game = "2 down left 866 508\n"
                         "3 up left 866 508\n"
                         "5 down left 864 738\n"
                         "6 up left 864 738\n";

// The time left on the HUD: three digits at the top left.
constexpr int clock_x = 10, clock_y = 10, clock_w = 60, clock_h = 32;

struct Script {
    std::string text = start_game;
    GameRun& game;
    void add(const std::string& line) { text += line + "\n"; }
    void shot(int frame, const std::string& name) {
        add(std::to_string(frame) + " screenshot " + game.file(name));
    }
};

int clock_change(const Picture& a, const Picture& b) {
    return differing_pixels(a, b, {clock_x, clock_y, clock_w, clock_h});
}

// P pauses: the clock on the HUD stands still over 60 frames and the overlay says how
// to go on; P again goes on from the same time, and the clock moves once more.
TEST(Pause, PStopsTheLevelsClockAndPAgainGoesOn) {
    GameRun game;
    Script s{start_game, game};
    s.shot(69, "before.png");
    s.add("70 key P");
    s.shot(100, "paused.png");
    s.shot(160, "still_paused.png");
    s.add("170 key Pause");
    s.shot(171, "going_on.png");
    s.shot(250, "later.png");
    s.add("251 close");
    ChildResult run = game.run(s.text);
    ASSERT_EQ(run.exit_status, 0) << run.err;

    const Picture before = read_png(game.file("before.png"));
    const Picture paused = read_png(game.file("paused.png"));
    const Picture still = read_png(game.file("still_paused.png"));
    const Picture going_on = read_png(game.file("going_on.png"));
    const Picture later = read_png(game.file("later.png"));
    EXPECT_EQ(clock_change(paused, still), 0);
    // Nothing else moves either: the turning piece, the smoke.
    EXPECT_EQ(differing_pixels(paused, still, {0, 0, 1024, 768}), 0);
    // The overlay's panel in the middle of the view, its text on it.
    EXPECT_GT(count_pixels(paused, {332, 342, 360, 84}, white_pixel), 200);
    EXPECT_GT(differing_pixels(before, paused, {0, 0, 1024, 768}), 1024 * 768 / 2);
    // The time the pause took does not count: the same time as before it.
    EXPECT_EQ(clock_change(before, going_on), 0);
    EXPECT_GT(clock_change(going_on, later), 50);
}

// Losing the focus pauses too, and gaining it back does not go on by itself; a walk key
// held as the focus went is let go, so that after going on the view stays where it is.
TEST(Pause, AFocusLossPausesAndLetsGoOfHeldKeys) {
    GameRun game;
    Script s{start_game, game};
    s.add("60 keydown S"); // walking backwards from the lathe
    s.add("70 focus lost");
    s.shot(100, "paused.png");
    s.add("120 focus gained");
    s.shot(160, "still_paused.png");
    s.add("170 key P");
    s.shot(230, "going_on.png");
    s.shot(260, "later.png");
    s.add("261 keyup S");
    s.add("262 close");
    ChildResult run = game.run(s.text);
    ASSERT_EQ(run.exit_status, 0) << run.err;

    const Picture paused = read_png(game.file("paused.png"));
    const Picture still = read_png(game.file("still_paused.png"));
    const Picture going_on = read_png(game.file("going_on.png"));
    const Picture later = read_png(game.file("later.png"));
    EXPECT_EQ(differing_pixels(paused, still, {0, 0, 1024, 768}), 0);
    EXPECT_GT(clock_change(going_on, later), 50);
    // The walker stands: the room around does not slide past (only the rising smoke and
    // the HUD change).
    EXPECT_LT(differing_pixels(going_on, later, {0, 120, 1024, 520}), 1024 * 520 / 50);
}

// With the setting off, a focus loss lets play run on (but still lets go of the keys).
TEST(Pause, AFocusLossDoesNotPauseWhenTheSettingIsOff) {
    GameRun game;
    game.write_settings("pause_on_focus_loss no\n");
    Script s{start_game, game};
    s.add("70 focus lost");
    s.shot(100, "a.png");
    s.shot(160, "b.png");
    s.add("161 close");
    ChildResult run = game.run(s.text);
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_GT(clock_change(read_png(game.file("a.png")), read_png(game.file("b.png"))), 50);
}

// Escape asks whether to leave and stops the clock meanwhile; N goes on with the clock
// where it was; Escape again asks, and Escape once more goes on; Y leaves for the menu.
TEST(Pause, EscapeAsksAndNGoesOn) {
    GameRun game;
    Script s{start_game, game};
    s.shot(69, "before.png");
    s.add("70 key Escape");
    s.shot(100, "asking.png");
    s.shot(160, "still_asking.png");
    s.add("170 key N");
    s.shot(171, "going_on.png");
    s.shot(240, "later.png");
    s.shot(249, "pre.png");
    s.add("250 key Escape");
    s.add("260 key Escape");
    s.shot(261, "on_again.png");
    s.add("310 key Q");
    s.add("320 key Y");
    s.shot(330, "menu.png");
    s.add("331 close");
    ChildResult run = game.run(s.text);
    ASSERT_EQ(run.exit_status, 0) << run.err;

    const Picture before = read_png(game.file("before.png"));
    const Picture asking = read_png(game.file("asking.png"));
    const Picture still = read_png(game.file("still_asking.png"));
    EXPECT_EQ(differing_pixels(asking, still, {0, 0, 1024, 768}), 0);
    // The question in the middle of the view, on its panel.
    EXPECT_GT(differing_pixels(before, asking, {384, 384, 256, 112}), 256 * 112 / 2);
    const Picture going_on = read_png(game.file("going_on.png"));
    EXPECT_EQ(clock_change(before, going_on), 0);
    EXPECT_GT(clock_change(going_on, read_png(game.file("later.png"))), 50);
    // Escape twice: asked and answered, play goes on.
    const Picture on_again = read_png(game.file("on_again.png"));
    EXPECT_LT(differing_pixels(read_png(game.file("pre.png")), on_again, {384, 384, 256, 112}),
              256 * 112 / 20);
    // Y left for the menu: the lobby music again, and its buttons.
    EXPECT_EQ(music_played(run.out),
              (std::vector<std::string>{"lobby.ogg", "trelkpop.ogg", "lobby.ogg"}));
    EXPECT_GT(count_pixels(read_png(game.file("menu.png")), {738, 528, 256, 240}, wood_pixel),
              256 * 240 / 2);
}

// A new player's first level shows hints at the bottom of the view, above the tools; a
// player who has finished a level, or who switched hints off, sees none.
TEST(Hints, AFirstGameShowsHintsUntilALevelIsFinished) {
    struct Case {
        const char* settings;
        bool shown;
    };
    const Case cases[] = {{"", true}, {"levels_finished 1\n", false}, {"hints no\n", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        GameRun game;
        game.write_settings(c.settings);
        Script s{start_game, game};
        s.shot(60, "motor.png");
        s.add("61 key Space");
        s.shot(110, "cut.png");
        s.add("111 close");
        ChildResult run = game.run(s.text);
        ASSERT_EQ(run.exit_status, 0) << run.err;
        for (const char* name : {"motor.png", "cut.png"}) {
            const int text =
                count_pixels(read_png(game.file(name)), {262, 628, 500, 28}, white_pixel);
            EXPECT_EQ(text > 150, c.shown) << name << ": " << text;
        }
    }
}

} // namespace
