#include "game_run.h"
#include "online/form_codec.h"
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

constexpr int results_frame = first_level_results_frame;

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
    ASSERT_EQ(server.requests().size(), 3u)
        << run.out.substr(run.out.size() > 3000 ? run.out.size() - 3000 : 0);
    const std::string request = server.requests()[1];
    const std::string body = request.substr(request.find("\r\n\r\n") + 4);
    const std::string score = form_field(body, "score");
    ASSERT_EQ(body.rfind("name=Ann&score=" + score + "&sign=", 0), 0u) << body.substr(0, 100);
    EXPECT_EQ(body.find("&replay="), std::string("name=Ann&score=" + score + "&sign=").size() + 40);
    EXPECT_EQ(base64url_decode(form_field(body, "replay")), file);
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
    EXPECT_EQ(music_played(replayed.out), (std::vector<std::string>{"trelkpop.ogg", "lobby.ogg"}));
    EXPECT_TRUE(saved_replays(replayed.out).empty());
    const Picture game_results = read_png(game.file("results.png"));
    const Picture shown_results = read_png(shown.file("results.png"));
    // The same frame, but for the game's personal best beside the verdict, which a replay
    // does not show (552, 280, 260 x 64: right of the middle, above it).
    for (const PixelRect& part : {PixelRect{0, 0, 1024, 280}, PixelRect{0, 280, 552, 64},
                                  PixelRect{812, 280, 212, 64}, PixelRect{0, 344, 1024, 424}})
        EXPECT_EQ(differing_pixels(game_results, shown_results, part), 0);
    // The failed stamp is on both: it is the results screen, not some other frame alike.
    EXPECT_GT(count_pixels(shown_results, {312, 384, 400, 200}, red_pixel), 500);
}

// Playback draws into whatever window it has and never feeds the window back into the
// game: at 640 x 480, 1024 x 768 and 1920 x 1080 a game recorded in a window of 1024 x 768
// reaches the very results it had.
TEST(Replays, PlaybackAtAnyWindowSizeReachesTheRecordedResults) {
    GameRun game;
    game.frame_step = "0.2";
    Script script = first_level_cut_and_failed();
    script.key(results_frame + 4, "Escape").close(results_frame + 6);
    ChildResult run = game.run(script);
    ASSERT_EQ(run.exit_status, 0) << run.err;
    const std::vector<std::string> played = lines_starting(run.out, "results: ");
    ASSERT_EQ(played.size(), 1u) << run.out;
    const std::vector<std::string> saved = saved_replays(run.out);
    ASSERT_EQ(saved.size(), 1u) << run.out;

    struct Size {
        int width, height;
    };
    for (const Size size : {Size{640, 480}, Size{1024, 768}, Size{1920, 1080}}) {
        const std::string wxh = std::to_string(size.width) + "x" + std::to_string(size.height);
        SCOPED_TRACE(wxh);
        GameRun shown;
        shown.frame_step = "0.2";
        shown.args = {"-window", "--size", wxh, "--replay", saved[0]};
        // The briefing's continue button stands in the bottom right corner of any window.
        Script watch;
        watch.at(5, "down left " + std::to_string(size.width - 85) + " " +
                        std::to_string(size.height - 37));
        watch.key(results_frame + 40, "Escape");
        ChildResult replayed = shown.run(watch);
        ASSERT_EQ(replayed.exit_status, 0) << replayed.err;
        EXPECT_EQ(lines_starting(replayed.out, "results: "), played) << replayed.out;
    }
}

// A game closed in the middle of a level keeps what was played up to the close, the
// frame being played included: the verifier accepts it as a game closed in the middle,
// and --replay shows it to its end.
TEST(Replays, AGameClosedInTheMiddleOfALevelLeavesAVerifiableReplay) {
    struct Case {
        const char* what;
        Script script;
        const char* level_line; // what the verifier says of the level
        const char* final_line;
    };
    Script cutting;
    cutting.start_game(2).key(25, "Space").at(39, "motion 370 384").at(40, "down left 370 384");
    cutting.at(41, "motion 400 384 left").at(43, "motion 430 384 left").close(44);
    // The cheat's money, the shop opened by its button, a tool bought (2000 of the 5000),
    // and the window closed with the shop still open.
    Script shopping;
    shopping.start_game(2).type_cheat(10).key(16, "F2").click(20, Control::play_shop);
    shopping.at(26, "down left 640 600").close(30);
    const Case cases[] = {
        {"closed while cutting", cutting, ", money 0, closed\n",
         "final money 0, cheat not used, shop not used, game closed in the middle\n"},
        {"closed in the shop", shopping, "level 1: pieces 0 0 0, money 3000, closed\n",
         "final money 3000, cheat used, shop used, game closed in the middle\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameRun game;
        game.frame_step = "0.2";
        ChildResult run = game.run(c.script);
        ASSERT_EQ(run.exit_status, 0) << run.err;
        const std::vector<std::string> saved = saved_replays(run.out);
        ASSERT_EQ(saved.size(), 1u) << run.out;
        EXPECT_EQ(files_in(game.replay_folder()).size(), 1u);

        ChildResult verified = verify(saved[0], game.home.path());
        ASSERT_EQ(verified.exit_status, 0) << verified.err;
        EXPECT_NE(verified.out.find(c.level_line), std::string::npos) << verified.out;
        EXPECT_NE(verified.out.find(c.final_line), std::string::npos) << verified.out;

        GameRun shown;
        shown.frame_step = "0.2";
        shown.args = {"-window", "--replay", saved[0]};
        ChildResult replayed = shown.run(Script().click(5, Control::continue_level));
        EXPECT_EQ(replayed.exit_status, 0) << replayed.err;
        EXPECT_NE(replayed.out.find(c.final_line), std::string::npos) << replayed.out;
    }
}

// Where replays go: under XDG_DATA_HOME when it is an absolute path, else under the home
// folder's .local/share (a relative XDG_DATA_HOME is ignored, as the XDG rules say). Two
// games started in the same second keep two files.
TEST(Replays, EachGameHasItsOwnFileInTheReplayFolder) {
    struct Case {
        const char* what;
        std::string data_home; // relative to the run's home; "" leaves it unset
        bool used;
    };
    const Case cases[] = {
        {"unset", "", false},
        {"absolute", "data", true},
        {"relative", "relative", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameRun game;
        if (!c.data_home.empty())
            game.data_home = c.used ? game.home.file(c.data_home) : c.data_home;
        // Two games, each left with Escape at once.
        Script script;
        script.start_game(2)
            .key(8, "Escape")
            .key(9, "Y")
            .start_game(12)
            .key(18, "Escape")
            .key(19, "Y")
            .close(20);
        ChildResult run = game.run(script);
        ASSERT_EQ(run.exit_status, 0) << run.err;
        const std::string folder =
            c.used ? game.home.file(c.data_home + "/karvelon/replays") : game.replay_folder();
        const std::vector<std::string> saved = saved_replays(run.out);
        ASSERT_EQ(saved.size(), 2u) << run.out;
        EXPECT_NE(saved[0], saved[1]);
        for (const std::string& path : saved) {
            EXPECT_EQ(fs::path(path).parent_path(), fs::path(folder));
            EXPECT_EQ(verify(path, game.home.path()).exit_status, 0) << path;
        }
        EXPECT_EQ(files_in(folder).size(), 2u);
    }
}

// A replay folder that cannot be made, or a disk with no room for the file, is a warning
// with the reason; the game goes on (a second game is played) and no file is left half
// written anywhere.
TEST(Replays, AFolderThatCannotBeWrittenIsAWarning) {
    struct Case {
        const char* what;
        bool full_disk;
        const char* reason;
    };
    const Case cases[] = {
        {"a file where the folder should be", false, "Not a directory"},
        // Every file the game writes is limited to no bytes at all, as on a full disk; its
        // output goes through a pipe, which is no file, and its status after it.
        {"full disk", true, "File too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameRun game;
        game.data_home = game.home.file("data");
        fs::create_directories(game.data_home);
        if (!c.full_disk)
            write_file(game.data_home + "/karvelon", "a file where the folder should be");
        else
            game.launcher = {
                "/bin/sh", "-c",
                "( trap '' XFSZ; ulimit -f 0; \"$0\" \"$@\"; echo \"status $?\" ) 2>&1 | cat"};
        Script script;
        script.start_game(2)
            .key(8, "Escape")
            .key(9, "Y")
            .start_game(12)
            .key(18, "Escape")
            .key(19, "Y")
            .close(20);
        ChildResult run = game.run(script);
        ASSERT_EQ(run.exit_status, 0) << run.err;
        const std::string err = c.full_disk ? run.out : run.err;
        if (c.full_disk) {
            EXPECT_NE(run.out.find("\nstatus 0\n"), std::string::npos) << run.out;
        }
        EXPECT_TRUE(saved_replays(run.out).empty()) << run.out;
        const std::vector<std::string> warnings =
            lines_starting(err, "WARNING: replay not saved: ");
        ASSERT_EQ(warnings.size(), 2u) << err;
        EXPECT_NE(warnings[0].find(game.data_home + "/karvelon"), std::string::npos) << warnings[0];
        EXPECT_NE(warnings[0].find(c.reason), std::string::npos) << warnings[0];
        // Both games were played: the level's music twice.
        EXPECT_EQ(music_played(run.out),
                  (std::vector<std::string>{"lobby.ogg", "trelkpop.ogg", "lobby.ogg",
                                            "trelkpop.ogg", "lobby.ogg"}));
        if (c.full_disk) {
            EXPECT_TRUE(files_in(game.data_home + "/karvelon/replays").empty());
        }
    }
}

// A replay that cannot be shown ends the program with one line saying which file and why,
// before any window opens.
TEST(Replays, DamagedReplayIsRefusedWithItsReason) {
    GameRun recorded;
    ChildResult run = recorded.run(Script().start_game(2).key(8, "Escape").key(9, "Y").close(10));
    ASSERT_EQ(run.exit_status, 0) << run.err;
    const std::vector<std::string> saved = saved_replays(run.out);
    ASSERT_EQ(saved.size(), 1u) << run.out;
    const std::string whole = read_file(saved[0]);

    GameRun shown;
    struct Case {
        const char* what;
        std::string bytes; // the file; "missing" for none
        const char* reason;
    };
    const Case cases[] = {
        {"missing", "missing", "No such file or directory"},
        {"not a replay", "not a replay at all", ""},
        {"cut short", whole.substr(0, whole.size() / 2), ""},
        {"one byte changed", whole.substr(0, 40) + char(whole[40] ^ 1) + whole.substr(41), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = shown.file(std::string(c.what) + ".kvr");
        if (c.bytes != "missing")
            write_file(path, c.bytes);
        shown.args = {"-window", "--replay", path};
        ChildResult refused = shown.run("");
        EXPECT_EQ(refused.exit_status, 1);
        const std::vector<std::string> errors = lines_starting(refused.err, "ERROR: ");
        ASSERT_EQ(errors.size(), 1u) << refused.err;
        EXPECT_EQ(errors[0].rfind("ERROR: replay " + path + ": ", 0), 0u) << errors[0];
        EXPECT_NE(errors[0].find(c.reason), std::string::npos) << errors[0];
        EXPECT_EQ(refused.out.find("init_gl"), std::string::npos);
    }
}

} // namespace
