// What the results and the high scores show a player of a whole game: each piece's plot
// of where its score was lost, and a list that holds no score yet.
#include "game_run.h"
#include "support/fake_http_server.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

constexpr int results_frame = first_level_results_frame;

// Where the coloured strip along the bottom of piece i's plot shows slice s, on the
// 1024 x 768 window with the row at rest in the middle: level 1's three plots are 150
// pixels wide, centred 170 pixels apart from x = 342, from y = 610 and 76 high; the strip
// lies 3 pixels in from the panel's sides and bottom and is 6 pixels high.
int strip_x(int piece, int slice) {
    const int left = 342 + 170 * piece - 75 + 3;
    return left + (144 * slice + 72) / 512;
}
constexpr int strip_y = 610 + 76 - 6;

TEST(ResultsPlot, TheColoursFollowWhereEachPieceWasCut) {
    GameRun game;
    game.frame_step = "0.2";
    Script script = first_level_cut_and_failed();
    script.at(results_frame - 10, "motion 512 300");
    script.screenshot(results_frame + 10, game.file("results.png"));
    script.close(results_frame + 11);
    ChildResult run = game.run(script);
    ASSERT_EQ(run.exit_status, 0) << run.err;
    ASSERT_EQ(lines_starting(run.out, "screen: results").size(), 1u) << run.out;

    const Picture results = read_png(game.file("results.png"));
    struct Case {
        const char* what;
        int piece, slice;
        PixelClass colour;
    };
    // Level 1: piece 1 has grooves at slices 51..101, 204..306 and 409..459 and nothing to
    // remove at 0..33; piece 2 ramps down from slice 102 to 204; piece 3 bulges between
    // 128 and 384.
    const Case cases[] = {
        {"piece 1, already the target's shape", 0, 15, green_pixel},
        {"piece 1, the first groove never cut", 0, 75, red_pixel},
        {"piece 1, the last groove never cut", 0, 435, red_pixel},
        {"piece 2, already the target's shape", 1, 40, green_pixel},
        {"piece 2, a ramp never cut", 1, 160, red_pixel},
        {"piece 3, already the target's shape", 2, 40, green_pixel},
        {"piece 3, the bulge never turned", 2, 256, red_pixel},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            count_pixels(results, {strip_x(c.piece, c.slice) - 1, strip_y - 1, 3, 3}, c.colour), 9)
            << c.what;
    }
    // The stroke along the middle groove of the first piece took some of its wood: that
    // groove is neither as red as the grooves left standing nor green.
    const int cut = count_pixels(results, {strip_x(0, 230), strip_y - 1, 40, 3}, red_pixel);
    const int uncut = count_pixels(results, {strip_x(0, 60), strip_y - 1, 40, 3}, red_pixel);
    EXPECT_LT(cut, uncut / 2) << cut << " against " << uncut;
    // The verdict in words ("Level failed", in a pale red) stays above the total.
    const PixelClass pale_red = [](const uint8_t* p) { return p[0] > 180 && p[1] > 90; };
    EXPECT_GT(count_pixels(results, {392, 284, 200, 30}, pale_red), 100);
}

// A list that the server sends empty reads "No scores yet" where its first entry would
// be; a list with an entry shows its rows, and a server that cannot be reached shows its
// message, never the note.
TEST(ResultsPlot, AnEmptyListSaysNoScoresYet) {
    struct Case {
        const char* what;
        std::string reply; // empty: no server at all
        bool note;
    };
    const Case cases[] = {
        {"empty list", ok_reply(""), true},
        {"one entry", ok_reply("900 Ann\n"), false},
        {"no server", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameRun game;
        std::unique_ptr<FakeHttpServer> server;
        if (!c.reply.empty()) {
            server = std::make_unique<FakeHttpServer>(std::vector<std::string>{c.reply});
            game.highscore_server = server->address();
        }
        ChildResult run = game.run(Script()
                                       .click(2, Control::menu_high_scores)
                                       .screenshot(4, game.file("list.png"))
                                       .key(5, "Escape")
                                       .key(7, "Escape"));
        ASSERT_EQ(run.exit_status, 0) << run.err;
        const Picture list = read_png(game.file("list.png"));
        // The note, twice the text's size, right of the middle where the first row starts;
        // a row's digits stand there otherwise, and the second row's below it.
        const int note_white = count_pixels(list, {512, 384, 220, 30}, white_pixel);
        const int second_row = count_pixels(list, {512, 426, 120, 32}, wood_pixel);
        if (c.note) {
            EXPECT_GT(note_white, 200);
            EXPECT_EQ(second_row, 0);
        } else {
            EXPECT_GT(second_row, 100);
        }
    }
}

} // namespace
