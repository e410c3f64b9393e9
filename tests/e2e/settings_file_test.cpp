#include "game_run.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Start the game, start a game in it, close the window.
const char* const start_and_close = "10 down left 866 508\n"
                                    "11 up left 866 508\n"
                                    "40 close\n";

// A settings file that cannot be read or written costs the player their settings, never
// the game: a warning with the reason, the defaults, and play goes on; whatever was in the
// file's place stays as it was.
TEST(SettingsFile, TheGameGoesOnWhereTheSettingsCannotBeReadOrWritten) {
    struct Case {
        const char* what;
        bool fifo;        // a FIFO in the settings file's place
        std::string home; // HOME for the run; empty for the run's own folder
        std::string path; // the settings path the warnings name; empty for the usual one
        std::string read_warning, save_warning;
    };
    const Case cases[] = {
        {"a FIFO", true, "", "", " is not a regular file - default settings are used",
         ": not a regular file"},
        // A home that is a file cannot be written even by root.
        {"a home that is no folder", false, "/dev/null", "/dev/null/.trelk.cfg",
         ": Not a directory - default settings are used", ": Not a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameRun game;
        if (c.fifo) {
            ASSERT_EQ(::mkfifo(game.settings_file().c_str(), 0600), 0);
        }
        if (!c.home.empty())
            game.environment.emplace_back("HOME", c.home);
        const std::string path = c.path.empty() ? game.settings_file() : c.path;
        const std::string read_warning =
            c.read_warning[0] == ':'
                ? "WARNING: Unable to read settings from " + path + c.read_warning
                : "WARNING: " + path + c.read_warning;

        // The run has a time limit: a start held up by the FIFO fails here.
        ChildResult run = game.run(start_and_close);
        EXPECT_EQ(run.exit_status, 0) << run.err;
        EXPECT_NE(run.out.find("screen: mission (level 1)\n"), std::string::npos)
            << "no game was started\n"
            << run.out;
        EXPECT_NE(run.err.find(read_warning + "\n"), std::string::npos) << run.err;
        EXPECT_NE(
            run.err.find("WARNING: Unable to save settings to " + path + c.save_warning + "\n"),
            std::string::npos)
            << run.err;
        EXPECT_EQ(run.err.find("ERROR"), std::string::npos) << run.err;
        if (c.fifo) {
            EXPECT_TRUE(std::filesystem::is_fifo(game.settings_file()));
        }
    }
}

} // namespace
