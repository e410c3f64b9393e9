#include "game_run.h"
#include "support/files.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Pixels where the rectangle at (ax, ay) of one picture differs from the one at (bx, by) of
// another by more than a shade in some channel: a different glyph or icon, not the room
// behind it shifting by a fraction of a pixel.
int strongly_differing_regions(const Picture& a, int ax, int ay, const Picture& b, int bx, int by,
                               int width, int height) {
    int n = 0;
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col) {
            const uint8_t* p = a.at(ax + col, ay + row);
            const uint8_t* q = b.at(bx + col, by + row);
            n += std::abs(p[0] - q[0]) > 60 || std::abs(p[1] - q[1]) > 60 ||
                 std::abs(p[2] - q[2]) > 60;
        }
    return n;
}

// The briefing text, under the title and above the previews.
constexpr int text_x = 312, text_y = 284, text_w = 400, text_h = 130;
// Where the "failed" stamp lands: 300 x 128 centred below the middle.
constexpr int stamp_x = 362, stamp_y = 360, stamp_w = 300, stamp_h = 128;
// The level total, six digits of 20 x 32 left of the middle.
constexpr int total_x = 392, total_y = 320, total_w = 120, total_h = 32;
// The money counter at the top right.
const PixelRect money = control_rect(Control::money_counter);

// Level 1 passed with the cheat goes on to the briefing of level 2; level 2, whose four
// pieces are each taken off the lathe untouched, fails with the stamp on its results, and
// the game ends there. Escape and q continue from these screens like their button.
TEST(Screens, ALevelPassedAndALevelFailed) {
    GameRun game;
    game.frame_step = "0.2";
    Script s;
    s.click(2, Control::menu_start);
    s.screenshot(4, game.file("mission1.png"));
    s.click(5, Control::continue_level);
    // In play: the cheat word, then F1 passes the level.
    s.type_cheat(10);
    s.key(15, "F1");
    s.screenshot(30, game.file("passed.png"));
    s.click(31, Control::continue_level);
    s.screenshot(34, game.file("mission2.png"));
    s.key(35, "Escape"); // continues, as the button does
    // Each piece: the motor on and off again; once it has stopped the piece rises, scoring
    // nothing, and the next comes down.
    for (int piece = 0; piece < 4; ++piece) {
        s.key(50 + 40 * piece, "Space");
        s.key(55 + 40 * piece, "Space");
    }
    s.screenshot(260, game.file("failed.png"));
    s.key(262, "q");      // continues, as the button does
    s.key(264, "Escape"); // leaves the high scores that end the game
    s.screenshot(270, game.file("menu.png"));
    s.close(271);
    ChildResult run = game.run(s);
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(run.err.find("ERROR"), std::string::npos) << run.err;

    // Menu, level 1, its results, level 2, its results, and back at the menu.
    EXPECT_EQ(music_played(run.out),
              (std::vector<std::string>{"lobby.ogg", "trelkpop.ogg", "lobby.ogg", "talttapop.ogg",
                                        "lobby.ogg", "lobby.ogg"}))
        << run.out;

    const Picture mission1 = read_png(game.file("mission1.png"));
    const Picture mission2 = read_png(game.file("mission2.png"));
    const Picture passed = read_png(game.file("passed.png"));
    const Picture failed = read_png(game.file("failed.png"));
    // Each briefing shows its level's text.
    EXPECT_GT(count_pixels(mission1, {text_x, text_y, text_w, text_h}, white_pixel), 500);
    EXPECT_GT(differing_pixels(mission1, mission2, {text_x, text_y, text_w, text_h}), 500);
    // The stamp only on the failed level; the totals differ (1000 and 0).
    EXPECT_GT(count_pixels(failed, {stamp_x, stamp_y, stamp_w, stamp_h}, red_pixel), 3000);
    EXPECT_LT(count_pixels(passed, {stamp_x, stamp_y, stamp_w, stamp_h}, red_pixel), 100);
    EXPECT_GT(differing_pixels(passed, failed, {total_x, total_y, total_w, total_h}), 50);
    // The results' continue button and title have slid in; the menu is back.
    EXPECT_GT(count_pixels(failed, {864, 704, 140, 54}, wood_pixel), 140 * 54 / 2);
    EXPECT_GT(count_pixels(read_png(game.file("menu.png")), {738, 528, 256, 240}, wood_pixel),
              256 * 240 / 2);
}

// The cheat's money, the shop opened from play, a tool bought: the money drops, the row
// closes up and the new tool is in its slot back in play, where the level's music plays
// again.
TEST(Screens, TheShopSellsAToolInTheMiddleOfALevel) {
    GameRun game;
    Script s;
    s.click(2, Control::menu_start);
    s.click(5, Control::continue_level);
    s.type_cheat(10);
    s.key(15, "F2");
    s.screenshot(18, game.file("play.png"));
    s.click(20, Control::play_shop);
    s.screenshot(80, game.file("shop.png"));
    // Four tools on sale, a quarter of the screen each: the first buy button is under the
    // first column ("Basic curve", 500).
    s.at(81, "down left 128 600");
    s.screenshot(82, game.file("bought.png"));
    s.at(83, "down left 128 600"); // where the button was: the row has closed up
    s.screenshot(100, game.file("bought_later.png"));
    s.key(101, "Escape");
    s.screenshot(160, game.file("back.png"));
    s.close(161);
    ChildResult run = game.run(s);
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(run.err.find("ERROR"), std::string::npos) << run.err;

    EXPECT_EQ(music_played(run.out),
              (std::vector<std::string>{"lobby.ogg", "trelkpop.ogg", "lobby.ogg", "trelkpop.ogg"}))
        << run.out;
    const size_t shop_music = run.out.find("playing: lobby.ogg", run.out.find("trelkpop.ogg"));
    const size_t bought = run.out.find("loading buy.ogg");
    const size_t level_music = run.out.rfind("playing: trelkpop.ogg");
    ASSERT_NE(bought, std::string::npos) << run.out;
    EXPECT_LT(shop_music, bought);
    EXPECT_LT(bought, level_music);
    EXPECT_EQ(run.out.find("awwyeah.ogg"), std::string::npos);

    const Picture play = read_png(game.file("play.png"));
    const Picture shop = read_png(game.file("shop.png"));
    const Picture after = read_png(game.file("bought.png"));
    const Picture later = read_png(game.file("bought_later.png"));
    const Picture back = read_png(game.file("back.png"));
    // 5000 before, 4500 after, and the second click charged nothing.
    auto money_change = [&](const Picture& a, const Picture& b) {
        return strongly_differing_regions(a, money.x, money.y, b, money.x, money.y, money.width,
                                          money.height);
    };
    EXPECT_GT(money_change(shop, after), 100);
    EXPECT_LT(money_change(after, later), 40);
    // Four buy buttons before, three after: the row closed up into the bought tool's
    // place without moving the rest, so the last column's button is gone and the first
    // column shows the next tool, its button where the bought one's was.
    EXPECT_GT(count_pixels(shop, {832, 576, 128, 64}, wood_pixel), 128 * 64 / 2);
    EXPECT_LT(count_pixels(after, {832, 576, 128, 64}, wood_pixel), 128 * 64 / 10);
    EXPECT_GT(count_pixels(after, {64, 576, 128, 64}, wood_pixel), 128 * 64 / 2);
    EXPECT_GT(differing_pixels(shop, after, {0, 192, 256, 40}), 100) << "the first card changed";
    // Back in play the HUD shows the new tool's icon in slot 3 as well as the old one's in
    // slot 1 (both chisels have the basic icon); before, slot 3 was empty.
    constexpr int slot1_x = 200, slot3_x = 360, icons_y = 668, icon_side = 64;
    auto slots_differ = [&](const Picture& shot) {
        return strongly_differing_regions(shot, slot1_x, icons_y, shot, slot3_x, icons_y, icon_side,
                                          icon_side);
    };
    EXPECT_GT(slots_differ(play), icon_side * icon_side / 2);
    EXPECT_LT(slots_differ(back), icon_side * icon_side / 20);
}

// Three levels passed with the cheat, the whole tool table is on sale: a fling of the row
// brings its far end on screen, and the lightsaber is bought with its own cry; q leaves.
TEST(Screens, TheLightsaberIsBoughtFromTheFarEndOfTheRow) {
    GameRun game;
    game.frame_step = "0.2";
    Script s;
    s.click(2, Control::menu_start);
    s.click(5, Control::continue_level);
    s.type_cheat(10);
    for (int level = 0; level < 3; ++level) {
        s.key(15 + 6 * level, "F1");
        s.click(17 + 6 * level, Control::continue_level); // the results
        s.click(19 + 6 * level, Control::continue_level); // the next briefing
    }
    s.key(40, "F2");
    s.screenshot(41, game.file("play.png"));
    s.click(42, Control::play_shop);
    s.screenshot(58, game.file("row.png"));
    // Eleven tools: dragged hard to the left the row stops with its last column, the
    // chainsaw, in the middle and the lightsaber left of it.
    s.at(60, "motion 900 300");
    s.at(61, "motion 700 300 left");
    s.at(62, "motion 700 300");
    s.screenshot(70, game.file("far_end.png"));
    s.at(71, "down left 256 600");
    s.screenshot(73, game.file("bought.png"));
    s.key(74, "q");
    s.screenshot(100, game.file("back.png"));
    s.close(101);
    ChildResult run = game.run(s);
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(run.err.find("ERROR"), std::string::npos) << run.err;

    EXPECT_NE(run.out.find("loading awwyeah.ogg"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("loading buy.ogg"), std::string::npos);
    const std::vector<std::string> music = music_played(run.out);
    ASSERT_GE(music.size(), 2u);
    EXPECT_EQ(music[music.size() - 2], "lobby.ogg");
    EXPECT_EQ(music.back(), "lightsaberpop.ogg");

    const Picture row = read_png(game.file("row.png"));
    const Picture far_end = read_png(game.file("far_end.png"));
    const Picture bought = read_png(game.file("bought.png"));
    EXPECT_GT(differing_pixels(row, far_end, {0, 192, 1024, 200}), 10000);
    // The lightsaber's and the chainsaw's buy buttons; with the money spent, the row closes
    // up at the same end and the chainsaw, still in the middle, has none.
    EXPECT_GT(count_pixels(far_end, {192, 576, 128, 64}, wood_pixel), 128 * 64 / 2);
    EXPECT_GT(count_pixels(far_end, {448, 576, 128, 64}, wood_pixel), 128 * 64 / 2);
    EXPECT_LT(count_pixels(bought, {448, 576, 128, 64}, wood_pixel), 128 * 64 / 10);
    EXPECT_GT(strongly_differing_regions(far_end, money.x, money.y, bought, money.x, money.y,
                                         money.width, money.height),
              100);
    // Back in play, an icon in slot 7, which was empty before.
    const Picture play = read_png(game.file("play.png"));
    const Picture back = read_png(game.file("back.png"));
    constexpr int slot7_x = 680, icons_y = 668, icon_side = 64;
    EXPECT_GT(strongly_differing_regions(play, slot7_x, icons_y, back, slot7_x, icons_y, icon_side,
                                         icon_side),
              icon_side * icon_side / 4);
}

// The settings screen flips the music with a click on its row, only inside the row; Escape
// goes back to the menu, and the file written at Quit holds the last choice.
TEST(Screens, SettingsTurnTheMusicOffAndOn) {
    GameRun game;
    Script s;
    s.click(2, Control::menu_settings);
    s.screenshot(4, game.file("on.png"));
    // Just outside the row on each side: nothing.
    s.at(5, "down left 362 368");
    s.at(6, "down left 662 368");
    s.at(7, "down left 512 352");
    s.at(8, "down left 512 384");
    s.screenshot(9, game.file("still_on.png"));
    s.at(10, "down left 363 368");
    s.screenshot(12, game.file("off.png"));
    s.at(13, "down left 661 383");
    s.screenshot(15, game.file("on_again.png"));
    s.at(16, "down left 512 353");
    s.key(18, "Escape");
    s.screenshot(20, game.file("menu.png"));
    s.click(21, Control::menu_quit);
    ChildResult run = game.run(s);
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(game.saved_setting("music"), "no");
    // The menu's music, stopped at each switch off; switching on waits for the next tune.
    EXPECT_EQ(music_played(run.out), (std::vector<std::string>{"lobby.ogg", "(null)", "(null)"}));

    // The tick of a setting that is on, the red cross of one that is off.
    constexpr int box_x = 362, box_y = 352, box_side = 32;
    auto box_is_on = [&](const char* name) {
        const Picture shot = read_png(game.file(name));
        const int green = count_pixels(shot, {box_x, box_y, box_side, box_side}, green_pixel);
        const int red = count_pixels(shot, {box_x, box_y, box_side, box_side}, red_pixel);
        EXPECT_TRUE((green > 50 && red == 0) || (red > 50 && green == 0)) << name;
        return green > 50;
    };
    EXPECT_TRUE(box_is_on("on.png"));
    EXPECT_TRUE(box_is_on("still_on.png"));
    EXPECT_FALSE(box_is_on("off.png"));
    EXPECT_TRUE(box_is_on("on_again.png"));
    const Picture on = read_png(game.file("on.png"));
    // The label beside the box, and the menu's buttons after Escape.
    EXPECT_GT(count_pixels(on, {402, 362, 100, 16}, white_pixel), 30);
    EXPECT_GT(count_pixels(read_png(game.file("menu.png")), {738, 528, 256, 240}, wood_pixel),
              256 * 240 / 2);

    // The next run reads "no": the menu's tune is named but stays silent; switching it on
    // from the settings and leaving with the back button saves "yes".
    Script again;
    again.click(2, Control::menu_settings);
    again.screenshot(4, game.file("starts_off.png"));
    again.at(5, "down left 400 368");
    again.click(7, Control::back);
    again.click(10, Control::menu_quit);
    run = game.run(again);
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(game.saved_setting("music"), "yes");
    EXPECT_FALSE(box_is_on("starts_off.png"));
}

} // namespace
