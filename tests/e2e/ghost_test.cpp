#include "game_run.h"
#include "records/records.h"
#include "support/files.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// Play begins at frame 6 (a frame is 0.05 s); nothing is cut, so the wood's outline is the
// blank's. The best run had cut its first piece by 30 s into the level.
constexpr int shown_frame = 606; // ghost as the run starts
constexpr int g_frame = 608;     // G
constexpr int after_g_frame = 612;

Script watch_and_press_g(const GameRun& game) {
    Script script;
    script.start_game(2);
    script.screenshot(shown_frame, game.file("before.png"));
    script.key(g_frame, "G");
    script.screenshot(after_g_frame, game.file("after.png"));
    script.close(after_g_frame + 2);
    return script;
}

// The player's records hold a best run of the first level: the golden replay's game.
void give_best_run(const GameRun& game) {
    const std::string folder = game.file(".local/share/karvelon");
    fs::create_directories(folder + "/replays");
    const std::string replay = folder + "/replays/best.kvr";
    fs::copy_file(KARVELON_GOLDEN_REPLAY, replay);
    const std::string database = folder + "/records.sqlite";
    const int64_t id = record_game_start(1700000000, database);
    ASSERT_NE(id, 0);
    ASSERT_TRUE(record_level(id, LevelRecord{0, 2236, 2236, true}, database));
    ASSERT_TRUE(record_game(id, GameEnding{GameOutcome::finished, 36148, 6, replay}, database));
    ASSERT_EQ(best_level_run(0, database), replay);
}

std::string saved_replay(const std::string& out) {
    const std::vector<std::string> saved = lines_starting(out, "replay saved: ");
    return saved.size() == 1 ? saved[0].substr(14) : "";
}

// Of the pixels where `ghost` differs from `plain`, how many the ghost's frame shows
// yellower (red and green up against blue): a pale yellow line blended over the room.
int yellower_pixels(const Picture& ghost, const Picture& plain, int& differing) {
    differing = 0;
    int yellower = 0;
    auto yellowness = [](const uint8_t* p) { return int(p[0]) + int(p[1]) - 2 * int(p[2]); };
    for (int y = 0; y < ghost.height; ++y)
        for (int x = 0; x < ghost.width; ++x) {
            const uint8_t *a = ghost.at(x, y), *b = plain.at(x, y);
            if (std::abs(a[0] - b[0]) <= 8 && std::abs(a[1] - b[1]) <= 8 &&
                std::abs(a[2] - b[2]) <= 8)
                continue;
            ++differing;
            yellower += yellowness(a) > yellowness(b);
        }
    return yellower;
}

} // namespace

// The best run's outline shows beside the wood's while G has it on, and not once G has
// switched it off; the choice is kept; and the game played beside it is the game played
// without it, to the pixel and to its replay.
TEST(Ghost, ShowsWithGOnAndNotWithGOff) {
    GameRun plain; // no best run
    ChildResult plain_run = plain.run(watch_and_press_g(plain));
    ASSERT_EQ(plain_run.exit_status, 0) << plain_run.err;

    GameRun ghost;
    give_best_run(ghost);
    ChildResult ghost_run = ghost.run(watch_and_press_g(ghost));
    ASSERT_EQ(ghost_run.exit_status, 0) << ghost_run.err;
    EXPECT_EQ(ghost_run.err.find("best run not shown"), std::string::npos) << ghost_run.err;

    const Picture plain_on = read_png(plain.file("before.png"));
    const Picture plain_off = read_png(plain.file("after.png"));
    const Picture with_ghost = read_png(ghost.file("before.png"));
    const Picture ghost_off = read_png(ghost.file("after.png"));
    const PixelRect whole{0, 0, with_ghost.width, with_ghost.height};

    // On: a yellow line where the play without a best run has none (the best run's groove
    // in the first piece), and nothing else changed.
    int shown = 0;
    const int yellower = yellower_pixels(with_ghost, plain_on, shown);
    EXPECT_GT(shown, 100);
    EXPECT_GE(yellower, shown * 9 / 10);
    // Off: the frame of a game without a best run, to the pixel.
    EXPECT_EQ(differing_pixels(ghost_off, plain_off, whole), 0);
    EXPECT_EQ(ghost.saved_setting("ghost"), "no");
    EXPECT_EQ(plain.saved_setting("ghost"), "no");

    // The replays of the two games verify alike: the best run played beside the game is no
    // part of it.
    const std::string plain_replay = saved_replay(plain_run.out);
    const std::string ghost_replay = saved_replay(ghost_run.out);
    ASSERT_FALSE(ghost_replay.empty()) << ghost_run.out;
    ChildResult verified_plain =
        run_child(KARVELON_VERIFY, {plain_replay}, {}, plain.home.path(), 60);
    ChildResult verified_ghost =
        run_child(KARVELON_VERIFY, {ghost_replay}, {}, ghost.home.path(), 60);
    ASSERT_EQ(verified_ghost.exit_status, 0) << verified_ghost.err;
    EXPECT_EQ(verified_ghost.out, verified_plain.out);
    // To the byte, but for the start time in the header and the checksum at the end.
    const std::string ghost_bytes = read_file(ghost_replay), plain_bytes = read_file(plain_replay);
    ASSERT_EQ(ghost_bytes.size(), plain_bytes.size());
    ASSERT_GT(ghost_bytes.size(), 11u);
    // Magic, format version, game version (length and bytes), tables hash, seed, start time.
    const size_t header = 8 + 2 + 1 + static_cast<uint8_t>(ghost_bytes[10]) + 8 + 8 + 8;
    const size_t played = ghost_bytes.size() - header - 4;
    EXPECT_EQ(ghost_bytes.substr(header, played), plain_bytes.substr(header, played));

    // The next run starts with the best run hidden, as it was left; G shows it again.
    GameRun hidden;
    hidden.write_settings("ghost no\n");
    give_best_run(hidden);
    ChildResult hidden_run = hidden.run(watch_and_press_g(hidden));
    ASSERT_EQ(hidden_run.exit_status, 0) << hidden_run.err;
    EXPECT_EQ(differing_pixels(read_png(hidden.file("before.png")), plain_on, whole), 0);
    EXPECT_GT(differing_pixels(read_png(hidden.file("after.png")), plain_off, whole, 8), 100);
    EXPECT_EQ(hidden.saved_setting("ghost"), "yes");
}
