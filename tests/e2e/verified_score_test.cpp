// A game played through the real executable gets onto a server that takes only scores
// proven by their replay: the server plays the game again, stores it, lists it, and shows
// it on the public page with the money after its level.
#include "../server/server_harness.h"
#include "game_run.h"

#include <gtest/gtest.h>

namespace {

// Level 1 at five frames a second: the motor on, a cut along the groove, the motor off so
// that the piece is paid; then the level runs out of time and is failed with that money.
Script first_level_cut_and_failed() {
    Script script;
    script.start_game(2).key(25, "Space");
    script.at(39, "motion 370 384").at(40, "down left 370 384");
    for (int step = 0; step < 8; ++step)
        script.at(41 + 2 * step, "motion " + std::to_string(370 + 40 * step) + " 384 left");
    script.at(58, "up left 650 384").key(60, "Space");
    return script;
}
constexpr int results_frame = 1070;

std::string field_after(const std::string& text, const std::string& before) {
    const size_t at = text.find(before);
    if (at == std::string::npos)
        return "";
    const size_t start = at + before.size();
    return text.substr(start, text.find('<', start) - start);
}

TEST(VerifiedScores, AScriptedGameIsProvenListedAndShownWithItsLevel) {
    TempDir dir;
    ServerProcess server(dir, {"--database", test_database(dir), "--key-file",
                               KARVELON_BUILD_KEY_FILE, "--require-replay"});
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

} // namespace
