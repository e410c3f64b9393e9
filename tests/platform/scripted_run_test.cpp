/*
 * Runs the script runner as a child process fed an input script, then checks what it leaves
 * behind: a screenshot of its frame and, once the window closes, the settings file under HOME. A
 * bad script line must stop the run with an error naming that line, before any settings are
 * written.
 */
#include "platform_test_support.h"
#include "support/child_process.h"

namespace {

// Runs the script runner as its own process with HOME and the script set.
ChildResult run_script_runner(const TempDir& dir, const std::string& script) {
    // Each script line starts with a number, then the event name and its arguments.
    write_file(dir.file("script.txt"), script);
    return run_child(SCRIPT_RUNNER, {},
                     {{"HOME", dir.path()},
                      {"KARVELON_SCRIPT", dir.file("script.txt")},
                      {"SDL_VIDEODRIVER", "offscreen"}},
                     dir.path());
}

TEST(ScriptedRun, ScreenshotShowsWhatWasDrawnAndClosingSavesTheSettings) {
    TempDir dir;
    std::string shot = dir.file("shot.png");
    // Motion at 1 places the square, 3 saves the picture and 4 closes the window; an exit status
    // of 0 shows the close ended the run.
    ChildResult run = run_script_runner(dir, "1 motion 100 50\n"
                                             "3 screenshot " +
                                                 shot +
                                                 "\n"
                                                 "4 close\n");
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_NE(run.out.find("screenshot: " + shot), std::string::npos);

    // The red square under the pointer, top-left origin; dark blue around it.
    Picture picture = read_png(shot);
    ASSERT_EQ(picture.width, 320);
    ASSERT_EQ(picture.height, 240);
    auto colour = [&](int x, int y) {
        const uint8_t* p = picture.at(x, y);
        return std::vector<int>{p[0], p[1], p[2]};
    };
    // The 20-pixel square spans 100 to 120 across and 50 to 70 down, so the first two points lie
    // inside it and the next two just outside; the point near the bottom left shows rows are not
    // flipped. Blue 0.5 is stored as 128.
    EXPECT_EQ(colour(101, 51), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(colour(118, 68), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(colour(98, 51), (std::vector<int>{0, 0, 128}));
    EXPECT_EQ(colour(101, 72), (std::vector<int>{0, 0, 128}));
    EXPECT_EQ(colour(5, 235), (std::vector<int>{0, 0, 128}));

    // The close event saved the settings on its way out.
    const std::string saved = read_file(dir.file(".trelk.cfg"));
    // The runner switches music off before its loop, so the saved file's first line records that.
    EXPECT_EQ(saved.substr(0, 9), "music no\n") << saved;
}

TEST(ScriptedRun, BadScriptLineStopsTheProgramNamingTheLine) {
    TempDir dir;
    ChildResult run = run_script_runner(dir, "0 motion 1 1\n1 explode\n");
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.err, "ERROR: input script " + dir.file("script.txt") +
                           " line 2: unknown event \"explode\"\n");
    // The bad line stops the run before anything saves the settings.
    EXPECT_FALSE(std::filesystem::exists(dir.file(".trelk.cfg")));
}

} // namespace
