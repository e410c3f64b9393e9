#include "game_run.h"
#include "online/highscore_protocol.h"
#include "support/fake_http_server.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

// From the menu: a game started, the cheat's 5000 in money, the level left with Escape and Y,
// and the menu's high-score button pressed at frame 40.
const std::string money_then_high_scores = Script()
                                               .start_game(2)
                                               .type_cheat(10)
                                               .key(15, "F2")
                                               .key(20, "Escape")
                                               .key(21, "Y")
                                               .click(40, Control::menu_high_scores)
                                               .text();

const std::string five_entries = "9000 Tove\n8000 Eero\n7000 Aino\n6000 Iida\n1000 Onni\n";

std::vector<std::string> request_lines(const std::string& out) {
    return lines_starting(out, "request: ");
}

// The list is fetched on entry; 5000 beats the fifth entry, so the name entry opens; the
// typed name (q is a letter here, the euro sign has no Latin-1 byte and is left out) is
// sent, signed with the game's key, and the list is fetched again.
TEST(HighScores, QualifyingScoreIsTypedAndSentThenTheListComesAgain) {
    FakeHttpServer server(std::vector<std::string>{
        ok_reply(five_entries), ok_reply("stored"),
        ok_reply("9000 Tove\n8000 Eero\n7000 Aino\n6000 Iida\n5000 Ann q\n")});
    GameRun game;
    game.highscore_server = server.address();
    ChildResult run = game.run(money_then_high_scores + "42 screenshot " + game.file("entry.png") +
                               "\n"
                               "43 text Ann q\xE2\x82\xAC\n"
                               "44 key Backspace\n45 text q\n"
                               "46 key Return\n"
                               "48 screenshot " +
                               game.file("after.png") +
                               "\n"
                               "49 key Escape\n"
                               "51 key Escape\n");
    ASSERT_EQ(run.exit_status, 0) << run.err;

    const std::vector<std::string> requests = server.requests();
    ASSERT_EQ(requests.size(), 3u) << run.out;
    EXPECT_EQ(requests[0].rfind("GET /Karvelon/highscores.txt HTTP/1.1\r\n", 0), 0u);
    EXPECT_EQ(requests[1].rfind("POST /Karvelon/submit.php HTTP/1.1\r\n", 0), 0u);
    EXPECT_EQ(requests[2].rfind("GET /Karvelon/highscores.txt HTTP/1.1\r\n", 0), 0u);
    const std::string body = requests[1].substr(requests[1].find("\r\n\r\n") + 4);
    EXPECT_EQ(body.substr(0, body.find("&sign=")), "name=Ann%20q&score=5000");
    // The plain form, then the replay of the game that earned the money: a replay file's
    // magic, "KVREPLAY", begins "S1ZSRVBM" in URL-safe base64.
    ASSERT_EQ(body.find("&replay=S1ZSRVBM"),
              std::string("name=Ann%20q&score=5000&sign=").size() + 40);
    // The request log shows the body as sent.
    EXPECT_NE(run.out.find(body), std::string::npos);

    // Money shown at the top right while the name is typed, gone once the score is stored.
    const Picture entry = read_png(game.file("entry.png"));
    const Picture after = read_png(game.file("after.png"));
    EXPECT_GT(differing_pixels(entry, after, control_rect(Control::money_counter)), 200);
    // The entry field below the middle line is gone after the submission.
    EXPECT_GT(differing_pixels(entry, after, {10, 384, 300, 100}), 500);
}

// A refused submission shows why, keeps the money and does not reopen the entry; the next
// visit asks for the name again.
TEST(HighScores, RefusedSubmissionKeepsTheMoneyAndShowsWhy) {
    FakeHttpServer server(std::vector<std::string>{
        ok_reply(five_entries),
        "HTTP/1.1 403 Forbidden\r\nContent-Length: 16\r\n\r\nwrong signature\n",
        ok_reply(five_entries)});
    GameRun game;
    game.highscore_server = server.address();
    Script script;
    script.at(43, "text Ann").key(44, "Return").screenshot(46, game.file("failed.png"));
    script.key(47, "Return"); // the entry is closed: nothing is sent
    script.key(48, "Escape").click(50, Control::menu_high_scores); // high scores again
    script.screenshot(52, game.file("again.png")).key(53, "Escape").key(54, "Escape");
    ChildResult run = game.run(money_then_high_scores + script.key(56, "Escape").text());
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(server.requests().size(), 3u) << run.out;
    const std::vector<std::string> requests = request_lines(run.out);
    ASSERT_GE(requests.size(), 3u);

    // The error in the middle of the left half; the money counter still at the top right.
    const Picture failed = read_png(game.file("failed.png"));
    EXPECT_GT(count_pixels(failed, {10, 334, 300, 20}, white_pixel), 30);
    const Picture again = read_png(game.file("again.png"));
    EXPECT_EQ(differing_pixels(failed, again, control_rect(Control::money_counter)), 0);
}

// A server that cannot take the score now (503) leaves it waiting: the money is cleared,
// the score is kept with its replay, and the next visit sends it again byte for byte
// before it fetches the list.
TEST(HighScores, AScoreTheServerCannotTakeNowIsSentAgainOnTheNextVisit) {
    FakeHttpServer server(std::vector<std::string>{
        ok_reply(five_entries), "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\n\r\n",
        ok_reply("stored\n"), ok_reply(five_entries)});
    GameRun game;
    game.highscore_server = server.address();
    Script script;
    script.at(43, "text Ann").key(44, "Return");
    script.key(48, "Escape").click(50, Control::menu_high_scores);
    script.key(53, "Escape").key(55, "Escape");
    ChildResult run = game.run(money_then_high_scores + script.text());
    ASSERT_EQ(run.exit_status, 0) << run.err;

    const std::vector<std::string> requests = server.requests();
    ASSERT_EQ(requests.size(), 4u) << run.out;
    EXPECT_EQ(requests[1].rfind("POST /Karvelon/submit.php HTTP/1.1\r\n", 0), 0u);
    EXPECT_EQ(requests[2], requests[1]);
    EXPECT_EQ(requests[3].rfind("GET /Karvelon/highscores.txt HTTP/1.1\r\n", 0), 0u);
    EXPECT_EQ(
        lines_starting(run.out, "scores waiting: "),
        (std::vector<std::string>{"scores waiting: 0", "scores waiting: 1", "scores waiting: 0"}));
}

// A records database that cannot keep the score: the screen says so and why, the money
// stays on offer (so the score can be sent from the menu's high scores later in this run),
// and the game goes on.
TEST(HighScores, AScoreThatCannotBeKeptForLaterStaysOnOfferAndTheScreenSaysWhy) {
    GameRun game; // nothing listens at its server address
    std::filesystem::create_directories(game.file(".local/share/karvelon"));
    std::ofstream(game.file(".local/share/karvelon/records.sqlite"))
        << "this is no database, but it is long enough to look like a header";
    Script script;
    script.at(43, "text Ann").key(44, "Return").screenshot(46, game.file("not-kept.png"));
    script.key(48, "Escape").click(50, Control::menu_high_scores);
    script.screenshot(53, game.file("again.png")).key(54, "Escape").key(56, "Escape");
    script.key(58, "Escape");
    ChildResult run = game.run(money_then_high_scores + script.text());
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_NE(run.err.find("records.sqlite: file is not a database"), std::string::npos) << run.err;
    EXPECT_TRUE(lines_starting(run.out, "scores waiting: ").empty()) << run.out;

    // The reason under the title, and the money still at the top right on the next visit,
    // where the name entry opens again.
    const Picture not_kept = read_png(game.file("not-kept.png"));
    EXPECT_GT(count_pixels(not_kept, {10, 84, 490, 40}, white_pixel), 100);
    const Picture again = read_png(game.file("again.png"));
    EXPECT_EQ(differing_pixels(not_kept, again, control_rect(Control::money_counter)), 0);
    EXPECT_GT(count_pixels(again, control_rect(Control::money_counter),
                           [](const uint8_t* rgb) { return rgb[0] > 150; }),
              100);
}

// Escape closes the name entry without sending; a second Escape leaves the screen and a
// third quits from the menu.
TEST(HighScores, EscapeClosesTheEntryAndThenTheScreen) {
    FakeHttpServer server(std::vector<std::string>{ok_reply(five_entries)});
    GameRun game;
    game.highscore_server = server.address();
    ChildResult run =
        game.run(money_then_high_scores + "43 text q\n44 key Escape\n46 key Return\n48 key Escape\n"
                                          "50 key Escape\n");
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(server.requests().size(), 1u);
}

// What the server says that is no list never ends the game: the entries before the bad
// line stay, with a message; a server that is not there is a message too.
TEST(HighScores, RepliesThatAreNoListOnlyShowAMessage) {
    struct Case {
        const char* what;
        std::string reply;
    };
    const Case cases[] = {
        {"html", ok_reply("<html><body>Not here</body></html>\n")},
        {"overflow", ok_reply("9000 Tove\n99999999999 Eero\n")},
        {"refused", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameRun game;
        std::unique_ptr<FakeHttpServer> server;
        if (!c.reply.empty()) {
            server = std::make_unique<FakeHttpServer>(std::vector<std::string>{c.reply});
            game.highscore_server = server->address();
        }
        // From the menu straight to the high scores: no money, no name entry.
        ChildResult run = game.run(Script()
                                       .click(2, Control::menu_high_scores)
                                       .screenshot(4, game.file("list.png"))
                                       .key(5, "Escape")
                                       .key(7, "Escape"));
        ASSERT_EQ(run.exit_status, 0) << run.err;
        const Picture list = read_png(game.file("list.png"));
        EXPECT_GT(count_pixels(list, {10, 334, 300, 20}, white_pixel), 30);
    }
}

TEST(HighScores, AnUnusableServerSettingStopsTheStart) {
    GameRun game;
    game.highscore_server = "scores.example:http";
    ChildResult run = game.run("5 close\n");
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.err.substr(run.err.find("ERROR: ")),
              "ERROR: KARVELON_HIGHSCORE_SERVER must be host[:port], not "
              "\"scores.example:http\"\n");
}

} // namespace
