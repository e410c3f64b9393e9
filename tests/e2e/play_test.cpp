#include "game_run.h"
#include "support/files.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Whether `wanted` appears in `seen` in this order, other entries allowed between.
bool in_order(const std::vector<std::string>& seen, const std::vector<std::string>& wanted) {
    auto at = seen.begin();
    for (const std::string& w : wanted) {
        at = std::find(at, seen.end(), w);
        if (at == seen.end())
            return false;
        ++at;
    }
    return true;
}

// Where the text of the run's output first shows `text`; npos when it never does.
size_t position(const std::string& out, const std::string& text) {
    return out.find(text);
}

// A level played with the mouse and keys as a player would: the motor started with Space,
// a press on the wood, a drag along it and the release cut it; the outline and the score
// change; the motor stopped, the piece rises and is paid with the coin's ring; Escape
// and Y then go straight back to the menu, without a results screen.
TEST(Play, ALevelPlayedThroughRealInput) {
    GameRun game;
    Script script;
    script.start_game(2).key(60, "Space");
    // The chisel goes in at the left of the groove the first piece asks for and moves
    // along it in steps of about its own width, resting a moment at each so that it cuts
    // a little deeper there (a moving blade only ever skims), short of overheating.
    script.at(99, "motion 370 384").screenshot(100, game.file("before.png"));
    script.at(101, "down left 370 384");
    for (int step = 0; step < 8; ++step)
        script.at(102 + 10 * step, "motion " + std::to_string(370 + 40 * step) + " 384 left");
    script.at(182, "up left 650 384").screenshot(183, game.file("cut.png")).key(184, "Space");
    script.screenshot(290, game.file("paid.png")).key(291, "Escape").key(293, "Y");
    script.screenshot(300, game.file("menu.png")).close(301);
    ChildResult run = game.run(script);
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(run.err.find("ERROR"), std::string::npos) << run.err;

    const Picture before = read_png(game.file("before.png"));
    const Picture cut = read_png(game.file("cut.png"));
    const Picture paid = read_png(game.file("paid.png"));
    // The white outline of the wood floats above the piece, near the top of the view; the
    // piece's score is at the top right, under the money.
    EXPECT_GT(differing_pixels(before, cut, {0, 40, 890, 80}), 200);
    EXPECT_GT(differing_pixels(before, cut, {914, 52, 100, 32}), 50);
    // Paid: the money at the top right has changed.
    EXPECT_GT(differing_pixels(cut, paid, {894, 10, 120, 32}), 50);

    const size_t level = position(run.out, "playing: trelkpop.ogg");
    const size_t coin = position(run.out, "loading coin.ogg");
    ASSERT_NE(level, std::string::npos);
    EXPECT_NE(coin, std::string::npos);
    EXPECT_GT(coin, level);
    // Straight back to the menu: the lobby music again, no other level, no results.
    EXPECT_EQ(music_played(run.out),
              (std::vector<std::string>{"lobby.ogg", "trelkpop.ogg", "lobby.ogg"}));
    EXPECT_EQ(position(run.out, "hayjoo.ogg"), std::string::npos);
    const Picture menu = read_png(game.file("menu.png"));
    EXPECT_GT(count_pixels(menu, {738, 528, 256, 240}, wood_pixel), 256 * 240 / 2);
}

// The cheat word typed in play, then F1, passes each level; the sixth one runs out of
// time, which ends it (failed, with nothing cut): the high-score screen follows, and
// leaving it the game goes back to the menu.
TEST(Play, TheCheatPassesLevelsAndRunningOutOfTimeEndsOne) {
    GameRun game;
    game.frame_step = "0.2";
    Script script;
    script.start_game(2).type_cheat(10);
    for (int level = 0; level < 5; ++level) {
        const int f1 = 15 + 6 * level;
        script.key(f1, "F1");
        script.click(f1 + 2, Control::continue_level); // the results
        script.click(f1 + 4, Control::continue_level); // the next briefing
    }
    // Level 6 gives 40 seconds: 200 frames of 0.2 s. Its results screen continues to the
    // high scores, and leaving them to the menu.
    script.click(270, Control::continue_level);
    script.key(300, "Escape"); // out of the high scores
    script.screenshot(302, game.file("menu.png")).close(303);
    ChildResult run = game.run(script);
    ASSERT_EQ(run.exit_status, 0) << run.err;

    const std::vector<std::string> music = music_played(run.out);
    EXPECT_TRUE(
        in_order(music, {"lobby.ogg", "trelkpop.ogg", "talttapop.ogg", "trelkpop.ogg",
                         "lightsaberpop.ogg", "talttapop.ogg", "lightsaberpop.ogg", "lobby.ogg"}))
        << run.out;
    EXPECT_EQ(position(run.out, "loading coin.ogg"), std::string::npos);
    const Picture menu = read_png(game.file("menu.png"));
    EXPECT_GT(count_pixels(menu, {738, 528, 256, 240}, wood_pixel), 256 * 240 / 2);
}

} // namespace
