#include "game_run.h"
#include "support/files.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

// The six buttons, from the top of Start to the bottom of Quit.
const PixelRect start = control_rect(Control::menu_start);
constexpr int buttons_h = 240;
const int buttons_x = start.x, buttons_y = start.y, buttons_w = start.width;

// The help and the credits each replace the buttons with their text and a back button;
// clicks where the buttons were do nothing meanwhile, and the back button brings them
// back. Meanwhile the lathe behind turns.
TEST(MainMenu, HelpAndCreditsOpenAndCloseWithTheBackButton) {
    GameRun game;
    Script script;
    script.screenshot(1, game.file("buttons.png")).click(2, Control::menu_help);
    script.screenshot(4, game.file("help.png"));
    // Where Quit, Start and Credits were, and just beside the back button: nothing.
    script.click(5, Control::menu_quit).click(6, Control::menu_start);
    script.click(7, Control::menu_credits).at(8, "down left 138 740");
    script.screenshot(9, game.file("help_still.png")).at(10, "down left 137 740"); // back
    script.screenshot(12, game.file("back.png")).click(13, Control::menu_credits);
    script.screenshot(15, game.file("credits.png")).click(16, Control::menu_quit);
    script.click(17, Control::back).screenshot(19, game.file("back_again.png"));
    ChildResult run = game.run(script.key(20, "Escape"));
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_TRUE(lines_starting(run.out, "playing: trelkpop").empty()) << "a game started";

    const Picture buttons = read_png(game.file("buttons.png"));
    const Picture help = read_png(game.file("help.png"));
    const Picture help_still = read_png(game.file("help_still.png"));
    const Picture credits = read_png(game.file("credits.png"));
    const int button_wood =
        count_pixels(buttons, {buttons_x, buttons_y, buttons_w, buttons_h}, wood_pixel);
    EXPECT_GT(button_wood, buttons_w * buttons_h / 2);
    for (const Picture* view : {&help, &help_still, &credits}) {
        // No buttons, but the back button and a text in the middle of the screen.
        EXPECT_LT(count_pixels(*view, {buttons_x, buttons_y, buttons_w, buttons_h}, wood_pixel),
                  button_wood / 10);
        EXPECT_GT(count_pixels(*view, {10, 694, 128, 64}, wood_pixel), 1000);
        EXPECT_GT(count_pixels(*view, {312, 284, 400, 120}, white_pixel), 500);
    }
    EXPECT_GT(differing_pixels(help, credits, {312, 284, 400, 120}), 500);
    for (const char* name : {"back.png", "back_again.png"}) {
        const Picture back = read_png(game.file(name));
        EXPECT_GT(count_pixels(back, {buttons_x, buttons_y, buttons_w, buttons_h}, wood_pixel),
                  button_wood * 9 / 10);
        EXPECT_LT(count_pixels(back, {10, 694, 128, 64}, wood_pixel), 100);
    }
    // The lathe turned between the first and the last picture.
    EXPECT_GT(differing_pixels(buttons, read_png(game.file("back_again.png")), {300, 0, 400, 500}),
              1000);
}

// Escape and q over the help and the credits go back to the buttons; the game ends only
// with Escape over the buttons.
TEST(MainMenu, EscapeOverHelpAndCreditsGoesBackToTheButtons) {
    GameRun game;
    auto shot = [&](int frame, const char* name) {
        return std::to_string(frame) + " screenshot " + game.file(name) + "\n";
    };
    ChildResult run =
        game.run("2 down left 866 548\n" // Help
                 "4 key Escape\n" +
                 shot(6, "after_help.png") +
                 "7 down left 866 708\n" // Credits
                 "9 key Q\n" +
                 shot(11, "after_credits.png") + "12 key Escape\n" + shot(14, "late.png"));
    ASSERT_EQ(run.exit_status, 0) << run.err;
    for (const char* name : {"after_help.png", "after_credits.png"}) {
        const Picture menu = read_png(game.file(name));
        EXPECT_GT(count_pixels(menu, {buttons_x, buttons_y, buttons_w, buttons_h}, wood_pixel),
                  buttons_w * buttons_h / 2)
            << name;
    }
    EXPECT_FALSE(std::filesystem::exists(game.file("late.png"))) << "the game ran on";
}

} // namespace
