#include "game_run.h"
#include "support/files.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

// On a 1024 x 768 window the six buttons are 256 x 40 from (738, 528) down; the back
// button is the bottom-left 138 x 74 corner.
constexpr int buttons_x = 738, buttons_y = 528, buttons_w = 256, buttons_h = 240;

// The help and the credits each replace the buttons with their text and a back button;
// clicks where the buttons were do nothing meanwhile, and the back button brings them
// back. Meanwhile the lathe behind turns.
TEST(MainMenu, HelpAndCreditsOpenAndCloseWithTheBackButton) {
    GameRun game;
    auto shot = [&](int frame, const char* name) {
        return std::to_string(frame) + " screenshot " + game.file(name) + "\n";
    };
    ChildResult run = game.run(shot(1, "buttons.png") + "2 down left 866 588\n" // Help
                               + shot(4, "help.png") +
                               "5 down left 866 748\n" // where Quit was
                               "6 down left 866 548\n" // where Start was
                               "7 down left 866 708\n" // where Credits was
                               "8 down left 138 740\n" // just beside the back button
                               + shot(9, "help_still.png") + "10 down left 137 740\n" // back
                               + shot(12, "back.png") + "13 down left 866 708\n"      // Credits
                               + shot(15, "credits.png") +
                               "16 down left 866 748\n"
                               "17 down left 60 740\n" // back
                               + shot(19, "back_again.png") + "20 key Escape\n");
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_TRUE(lines_starting(run.out, "playing: trelkpop").empty()) << "a game started";

    const Picture buttons = read_picture(game.file("buttons.png"));
    const Picture help = read_picture(game.file("help.png"));
    const Picture help_still = read_picture(game.file("help_still.png"));
    const Picture credits = read_picture(game.file("credits.png"));
    const int button_wood = wood_pixels(buttons, buttons_x, buttons_y, buttons_w, buttons_h);
    EXPECT_GT(button_wood, buttons_w * buttons_h / 2);
    for (const Picture* view : {&help, &help_still, &credits}) {
        // No buttons, but the back button and a text in the middle of the screen.
        EXPECT_LT(wood_pixels(*view, buttons_x, buttons_y, buttons_w, buttons_h), button_wood / 10);
        EXPECT_GT(wood_pixels(*view, 10, 694, 128, 64), 1000);
        EXPECT_GT(white_pixels(*view, 312, 284, 400, 120), 500);
    }
    EXPECT_GT(differing_pixels(help, credits, 312, 284, 400, 120), 500);
    for (const char* name : {"back.png", "back_again.png"}) {
        const Picture back = read_picture(game.file(name));
        EXPECT_GT(wood_pixels(back, buttons_x, buttons_y, buttons_w, buttons_h),
                  button_wood * 9 / 10);
        EXPECT_LT(wood_pixels(back, 10, 694, 128, 64), 100);
    }
    // The lathe turned between the first and the last picture.
    EXPECT_GT(
        differing_pixels(buttons, read_picture(game.file("back_again.png")), 300, 0, 400, 500),
        1000);
}

// Escape and q over the help and the credits go back to the buttons; the game ends only
// with Escape over the buttons.
TEST(MainMenu, EscapeOverHelpAndCreditsGoesBackToTheButtons) {
    GameRun game;
    auto shot = [&](int frame, const char* name) {
        return std::to_string(frame) + " screenshot " + game.file(name) + "\n";
    };
    ChildResult run = game.run("2 down left 866 588\n" // Help
                               "4 key Escape\n" +
                               shot(6, "after_help.png") +
                               "7 down left 866 708\n" // Credits
                               "9 key Q\n" +
                               shot(11, "after_credits.png") + "12 key Escape\n" +
                               shot(14, "late.png"));
    ASSERT_EQ(run.exit_status, 0) << run.err;
    for (const char* name : {"after_help.png", "after_credits.png"}) {
        const Picture menu = read_picture(game.file(name));
        EXPECT_GT(wood_pixels(menu, buttons_x, buttons_y, buttons_w, buttons_h),
                  buttons_w * buttons_h / 2)
            << name;
    }
    EXPECT_FALSE(std::filesystem::exists(game.file("late.png"))) << "the game ran on";
}

} // namespace
