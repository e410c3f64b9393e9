// A game played through the real executable gets onto a server that takes only scores
// proven by their replay: the server plays the game again, stores it, lists it, and shows
// it on the public page with the money after its level.
#include "../server/server_harness.h"
#include "game_run.h"

#include <gtest/gtest.h>

namespace {

constexpr int results_frame = first_level_results_frame;

std::string field_after(const std::string& text, const std::string& before) {
    const size_t at = text.find(before);
    if (at == std::string::npos)
        return "";
    const size_t start = at + before.size();
    return text.substr(start, text.find('<', start) - start);
}

TEST(VerifiedScores, AScriptedGameIsProvenListedAndShownWithItsLevel) {
    TempDir dir;
    // A scripted game's time comes from KARVELON_FIXED_DT: a server for tests takes it.
    ServerProcess server(dir,
                         {"--database", test_database(dir), "--key-file", KARVELON_BUILD_KEY_FILE,
                          "--require-replay", "--accept-paced-replays"});
    GameRun game;
    game.frame_step = "0.2";
    game.highscore_server = "127.0.0.1:" + std::to_string(server.port());
    Script script = first_level_cut_and_failed();
    script.click(results_frame + 2, Control::continue_level); // to the high scores
    script.at(results_frame + 5, "text Ann").key(results_frame + 6, "Return");
    script.key(results_frame + 9, "Escape").close(results_frame + 11);
    ChildResult run = game.run(script);
    ASSERT_EQ(run.exit_status, 0) << run.err;

    // The game offered its money, and the server stored exactly that as proven.
    const std::vector<std::string> requests = lines_starting(run.out, "name=Ann&score=");
    ASSERT_EQ(requests.size(), 1u) << run.out.substr(0, 4000);
    const std::string& request = requests[0];
    const size_t score_at = request.find("score=") + 6;
    const std::string score = request.substr(score_at, request.find('&', score_at) - score_at);
    ASSERT_GT(std::stoi(score), 0) << "the scripted cut earned nothing";

    const HttpReply list = get_list(server.port());
    ASSERT_EQ(list.status, 200);
    EXPECT_EQ(list.body, score + " Ann\n");

    const HttpReply page = http_get(server.port(), "/Karvelon/");
    ASSERT_EQ(page.status, 200);
    EXPECT_EQ(field_after(page.body, "<td class=\"name\">"), "Ann");
    EXPECT_EQ(field_after(page.body, "<td class=\"money\">"), score);
    // The level's line: the money after level 1 is the whole score of this game.
    EXPECT_NE(page.body.find("\">" + score + "</td>"), std::string::npos);
    EXPECT_NE(page.body.find("<td class=\"level\" title=\"pieces: "), std::string::npos)
        << page.body;
}

// Where the high-score screen says what became of the scores that waited: under its title,
// in the left half.
const PixelRect waiting_panel{10, 84, 490, 240};

// With the server stopped, the game's score waits on the player's machine (the screen says
// so); the next visit to the high scores, once the server runs, sends it, and the list
// shows it once; a visit after that sends nothing.
TEST(VerifiedScores, AScoreThatFoundNoServerIsSentOnTheNextVisitAndListedOnce) {
    TempDir dir;
    GameRun game; // its default server address is a port where nothing listens
    game.frame_step = "0.2";
    Script first = first_level_cut_and_failed();
    first.click(results_frame + 2, Control::continue_level);
    first.at(results_frame + 5, "text Ann").key(results_frame + 6, "Return");
    first.screenshot(results_frame + 8, game.file("kept.png"));
    first.key(results_frame + 9, "Escape").close(results_frame + 11);
    ChildResult kept = game.run(first);
    ASSERT_EQ(kept.exit_status, 0) << kept.err;
    EXPECT_EQ(lines_starting(kept.out, "scores waiting: "),
              (std::vector<std::string>{"scores waiting: 0", "scores waiting: 1"}))
        << kept.out.substr(0, 4000);
    EXPECT_GT(count_pixels(read_png(game.file("kept.png")), waiting_panel, white_pixel), 100);

    // A scripted game's time comes from KARVELON_FIXED_DT: a server for tests takes it.
    ServerProcess server(dir,
                         {"--database", test_database(dir), "--key-file", KARVELON_BUILD_KEY_FILE,
                          "--require-replay", "--accept-paced-replays"});
    game.highscore_server = "127.0.0.1:" + std::to_string(server.port());
    Script visits;
    visits.click(2, Control::menu_high_scores).screenshot(5, game.file("sent.png"));
    visits.key(6, "Escape").click(9, Control::menu_high_scores).key(12, "Escape").close(15);
    ChildResult sent = game.run(visits);
    ASSERT_EQ(sent.exit_status, 0) << sent.err;

    // One submission in both visits together, of the money the first run offered.
    const std::vector<std::string> requests = lines_starting(sent.out, "name=Ann&score=");
    ASSERT_EQ(requests.size(), 1u) << sent.out.substr(0, 4000);
    const size_t score_at = requests[0].find("score=") + 6;
    const std::string score =
        requests[0].substr(score_at, requests[0].find('&', score_at) - score_at);
    ASSERT_GT(std::stoi(score), 0);
    EXPECT_EQ(lines_starting(sent.out, "scores waiting: "),
              (std::vector<std::string>{"scores waiting: 0", "scores waiting: 0"}));
    EXPECT_EQ(get_list(server.port()).body, score + " Ann\n");
    // The panel says it was sent.
    EXPECT_GT(count_pixels(read_png(game.file("sent.png")), waiting_panel, white_pixel), 50);
}

} // namespace
