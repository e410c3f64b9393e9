#include "game_run.h"
#include "records/records.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Where the first row of the best games stands on the 1024 x 768 window: the games' list
// takes the left half, 420 wide, its heading 90 pixels down and 26 high, rows of 22 under it.
constexpr int first_game_x = 200, first_game_y = 127;

// The position of the first line of `text` that starts with `prefix`, or npos.
size_t line_at(const std::string& text, const std::string& prefix, size_t from = 0) {
    for (size_t at = from; at < text.size();) {
        if (text.compare(at, prefix.size(), prefix) == 0)
            return at;
        at = text.find('\n', at);
        if (at == std::string::npos)
            break;
        ++at;
    }
    return std::string::npos;
}

// Two games in a row. The first plays level 1's three pieces without cutting (the motor on
// and off for each, so each rises unpaid) and fails it with 0; the second passes level 1
// with the cheat (its minimum score, 1000) and leaves level 2 with Escape, then Y. Only the
// second's results say "New best!". Then the Records screen lists both games, and a click on
// the first row shows that game again, until Escape brings the records back.
TEST(Records, TheSecondGameBeatsTheFirstAndTheRecordsPlayItBack) {
    GameRun game;
    game.frame_step = "0.2";
    Script script;
    script.start_game(2);
    for (int frame = 25; frame <= 125; frame += 20)
        script.key(frame, "Space").key(frame + 3, "Space");
    script.screenshot(140, game.file("first_results.png"));
    script.click(142, Control::continue_level); // the high scores: nothing to enter
    script.key(146, "Escape");
    script.start_game(150).type_cheat(160).key(166, "F1");
    script.screenshot(190, game.file("second_results.png"));
    script.click(192, Control::continue_level).click(195, Control::continue_level);
    script.key(200, "Escape").key(201, "Y");
    script.click(206, Control::menu_records).screenshot(209, game.file("records.png"));
    script.at(212,
              "down left " + std::to_string(first_game_x) + " " + std::to_string(first_game_y));
    script.key(216, "Escape"); // leaves the replay
    script.screenshot(218, game.file("records_again.png")).key(220, "Escape");
    script.screenshot(222, game.file("menu.png")).close(224);
    ChildResult run = game.run(script);
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(run.err.find("WARNING: records"), std::string::npos) << run.err;

    // Only the second game's results cheer, and only once.
    const std::vector<std::string> results = lines_starting(run.out, "screen: results");
    ASSERT_EQ(results.size(), 2u) << run.out;
    const size_t second_results =
        line_at(run.out, "screen: results", line_at(run.out, "screen: results") + 1);
    const size_t cheer = line_at(run.out, "results: new best");
    ASSERT_NE(cheer, std::string::npos) << run.out;
    EXPECT_GT(cheer, second_results);
    EXPECT_EQ(lines_starting(run.out, "results: new best").size(), 1u);

    // Both games are in the player's database, beside their replays: the second first (the
    // same money, further), each with the replay it saved.
    std::vector<std::string> replays;
    for (const std::string& line : lines_starting(run.out, "replay saved: "))
        replays.push_back(line.substr(14));
    ASSERT_EQ(replays.size(), 2u) << run.out;
    const std::string database = game.file(".local/share/karvelon/records.sqlite");
    const std::vector<GameSummary> games = best_games(10, database);
    ASSERT_EQ(games.size(), 2u);
    EXPECT_EQ(games[0].replay_path, replays[1]);
    EXPECT_EQ(games[0].end, GameOutcome::left);
    EXPECT_EQ(games[0].levels_reached, 2);
    EXPECT_EQ(games[1].replay_path, replays[0]);
    EXPECT_EQ(games[1].end, GameOutcome::finished);
    EXPECT_EQ(best_level_money(0, database), 1000);
    EXPECT_EQ(best_level_run(0, database), replays[1]);

    // The records open, the first row plays its game back, and the records come back after.
    const std::vector<std::string> visits = lines_starting(run.out, "screen: records");
    ASSERT_EQ(visits.size(), 2u) << run.out;
    const size_t first_visit = line_at(run.out, "screen: records");
    const size_t replaying = line_at(run.out, "replaying " + replays[1] + ":");
    ASSERT_NE(replaying, std::string::npos) << run.out;
    EXPECT_GT(replaying, first_visit);
    EXPECT_GT(line_at(run.out, "screen: records", first_visit + 1), replaying);
    // Escape on the records goes back to the menu: its wooden buttons show again.
    const Picture menu = read_png(game.file("menu.png"));
    EXPECT_GT(count_pixels(menu, {738, 488, 256, 280}, wood_pixel), 256 * 280 / 2);
}

// The window closed in the middle of level 2: the game is recorded as closed, having reached
// level 2, with the replay it kept; level 1, whose results were shown, has its row, and the
// level being played has none.
TEST(Records, AGameClosedInTheMiddleIsRecordedAsClosed) {
    GameRun game;
    game.frame_step = "0.2";
    Script script;
    script.start_game(2).type_cheat(10).key(16, "F1");
    script.click(40, Control::continue_level).click(43, Control::continue_level);
    script.close(50);
    ChildResult run = game.run(script);
    ASSERT_EQ(run.exit_status, 0) << run.err;
    const std::vector<std::string> saved = lines_starting(run.out, "replay saved: ");
    ASSERT_EQ(saved.size(), 1u) << run.out;
    const std::string database = game.file(".local/share/karvelon/records.sqlite");
    const std::vector<GameSummary> games = best_games(10, database);
    ASSERT_EQ(games.size(), 1u);
    EXPECT_EQ(games[0].end, GameOutcome::closed);
    EXPECT_EQ(games[0].levels_reached, 2);
    EXPECT_EQ(games[0].replay_path, saved[0].substr(14));
    const std::vector<LevelBest> levels = best_level_runs(database);
    ASSERT_EQ(levels.size(), 1u);
    EXPECT_EQ(levels[0].level_index, 0);
    EXPECT_TRUE(levels[0].passed);
}

// A first game: the records screen lists it; with the records database unusable (a folder
// where the file goes) the game is played all the same and its replay is kept, with a warning.
TEST(Records, AnUnusableDatabaseNeitherStopsTheGameNorLosesItsReplay) {
    GameRun game;
    game.frame_step = "0.2";
    std::filesystem::create_directories(game.file(".local/share/karvelon/records.sqlite"));
    Script script;
    script.start_game(2).type_cheat(10).key(16, "F1");
    script.click(40, Control::continue_level).click(43, Control::continue_level);
    script.key(48, "Escape").key(49, "Y");
    script.click(54, Control::menu_records).screenshot(57, game.file("records.png"));
    script.key(59, "Escape").close(62);
    ChildResult run = game.run(script);
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_NE(run.err.find("WARNING: records " + game.file(".local/share/karvelon/records.sqlite") +
                           ": not a regular file"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(lines_starting(run.out, "replay saved: ").size(), 1u) << run.out;
    EXPECT_EQ(lines_starting(run.out, "screen: records").size(), 1u) << run.out;
    EXPECT_EQ(lines_starting(run.out, "results: new best").size(), 0u) << run.out;
}

} // namespace
