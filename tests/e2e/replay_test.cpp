#include "game_run.h"
#include "support/fake_http_server.h"
#include "support/files.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <optional>

namespace {

namespace fs = std::filesystem;

// The replays a run saved, by the paths it printed.
std::vector<std::string> saved_replays(const std::string& out) {
    std::vector<std::string> paths;
    for (const std::string& line : lines_starting(out, "replay saved: "))
        paths.push_back(line.substr(14));
    return paths;
}

// The files in a folder (none when it does not exist).
std::vector<std::string> files_in(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored))
        names.push_back(entry.path().filename().string());
    return names;
}

ChildResult verify(const std::string& replay, const fs::path& dir) {
    return run_child(KARVELON_VERIFY, {replay}, {}, dir, 60);
}

// URL-safe base64 read back, written here from RFC 4648 rather than taken from the game.
std::optional<std::string> from_base64url(const std::string& text) {
    std::string bytes;
    uint32_t bits = 0;
    int count = 0;
    for (char c : text) {
        int v = c >= 'A' && c <= 'Z'   ? c - 'A'
                : c >= 'a' && c <= 'z' ? c - 'a' + 26
                : c >= '0' && c <= '9' ? c - '0' + 52
                : c == '-'             ? 62
                : c == '_'             ? 63
                                       : -1;
        if (v < 0)
            return std::nullopt;
        bits = bits << 6 | uint32_t(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            bytes += char((bits >> count) & 0xff);
        }
    }
    return bytes;
}

// The value of one field of a form body.
std::string form_field(const std::string& body, const std::string& name) {
    const std::string key = name + "=";
    size_t at = body.rfind("&" + key);
    at = body.compare(0, key.size(), key) == 0 ? 0 : at == std::string::npos ? at : at + 1;
    if (at == std::string::npos)
        return "";
    const size_t start = at + key.size(), end = body.find('&', start);
    return body.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The first level of a game as a player would play it at five frames a second: the motor
// on, a cut along the groove, the motor off so that the piece rises and is paid; then the
// level runs out of time (210 s, 1050 frames) and is failed. Play begins at frame 6.
Script first_level_cut_and_failed() {
    Script script;
    // The motor starts once the piece is down, the cut once the camera has come round.
    script.start_game(2).key(25, "Space");
    script.at(39, "motion 370 384").at(40, "down left 370 384");
    for (int step = 0; step < 8; ++step)
        script.at(41 + 2 * step, "motion " + std::to_string(370 + 40 * step) + " 384 left");
    script.at(58, "up left 650 384").key(60, "Space");
    return script;
}
constexpr int results_frame = 1070; // the results screen of the failed first level

// A scripted game is kept as a replay: the game prints where; karvelon-verify finds the
// money that the game offered to the high-score list; the submission carries the same file
// beside the unchanged plain form; and --replay shows the same results screen.
TEST(Replays, AGameIsSavedVerifiedSubmittedAndShownAgain) {
    FakeHttpServer server(std::vector<std::string>{
        ok_reply("5 Tove\n4 Eero\n3 Aino\n2 Iida\n1 Onni\n"), ok_reply("stored"),
        ok_reply("5 Tove\n4 Eero\n3 Aino\n2 Iida\n1 Onni\n")});
    GameRun game;
    game.frame_step = "0.2";
    game.highscore_server = server.address();
    Script script = first_level_cut_and_failed();
    script.screenshot(results_frame, game.file("results.png"));
    script.click(results_frame + 2, Control::continue_level); // to the high scores
    script.at(results_frame + 5, "text Ann").key(results_frame + 6, "Return");
    script.key(results_frame + 9, "Escape").close(results_frame + 11);
    ChildResult run = game.run(script);
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(run.err.find("replay not saved"), std::string::npos) << run.err;

    // One replay, in the replay folder, written whole (no temporary file beside it).
    const std::vector<std::string> saved = saved_replays(run.out);
    ASSERT_EQ(saved.size(), 1u) << run.out;
    EXPECT_EQ(fs::path(saved[0]).parent_path(), fs::path(game.replay_folder()));
    EXPECT_EQ(files_in(game.replay_folder()),
              std::vector<std::string>{fs::path(saved[0]).filename().string()});
    const std::string file = read_file(saved[0]);

    // The submission: the plain form as before, then the replay file itself.
    ASSERT_EQ(server.requests().size(), 3u) << run.out.substr(run.out.size() > 3000 ? run.out.size() - 3000 : 0);
    const std::string request = server.requests()[1];
    const std::string body = request.substr(request.find("\r\n\r\n") + 4);
    const std::string score = form_field(body, "score");
    ASSERT_EQ(body.rfind("name=Ann&score=" + score + "&sign=", 0), 0u) << body.substr(0, 100);
    EXPECT_EQ(body.find("&replay="), std::string("name=Ann&score=" + score + "&sign=").size() + 40);
    EXPECT_EQ(from_base64url(form_field(body, "replay")), file);
    ASSERT_GT(std::stoi(score), 0);

    // The verifier arrives at the money the game offered, from the file alone.
    ChildResult verified = verify(saved[0], game.home.path());
    ASSERT_EQ(verified.exit_status, 0) << verified.err;
    EXPECT_EQ(lines_starting(verified.out, "level "),
              std::vector<std::string>{lines_starting(verified.out, "level 1: ").at(0)});
    EXPECT_NE(verified.out.find(", money " + score + ", failed\n"), std::string::npos)
        << verified.out;
    EXPECT_NE(verified.out.find("final money " + score + ", cheat not used, shop not used\n"),
              std::string::npos)
        << verified.out;

    // Shown again: the briefing continued at the frame the game's was, so play runs on the
    // same frames and the results come up alike, to the pixel.
    GameRun shown;
    shown.frame_step = "0.2";
    shown.args = {"-window", "--replay", saved[0]};
    Script watch;
    watch.click(5, Control::continue_level).screenshot(results_frame, shown.file("results.png"));
    watch.key(results_frame + 2, "Escape");
    ChildResult replayed = shown.run(watch);
    ASSERT_EQ(replayed.exit_status, 0) << replayed.err;
    EXPECT_EQ(music_played(replayed.out),
              (std::vector<std::string>{"trelkpop.ogg", "lobby.ogg"}));
    EXPECT_TRUE(saved_replays(replayed.out).empty());
    const Picture game_results = read_png(game.file("results.png"));
    const Picture shown_results = read_png(shown.file("results.png"));
    EXPECT_EQ(differing_pixels(game_results, shown_results, {0, 0, 1024, 768}), 0);
    // The failed stamp is on both: it is the results screen, not some other frame alike.
    EXPECT_GT(count_pixels(shown_results, {312, 384, 400, 200}, red_pixel), 500);
}

} // namespace
