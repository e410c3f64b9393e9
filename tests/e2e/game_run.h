#pragma once

#include "support/child_process.h"
#include "support/picture.h"
#include "support/temp_dir.h"

#include <string>
#include <vector>

// One run of the game as its own process: headless (offscreen video, dummy audio), in a
// 1024 x 768 window, with a fixed frame step, a fixed seed and a home folder of its own,
// driven by an input script.
struct GameRun {
    TempDir home;
    std::string data = KARVELON_BUILT_DATA; // the folder of the pack and the font
    std::string frame_step = "0.05";
    std::vector<std::string> args = {"-window"};
    // The high-score server of the run: a loopback port where nothing listens unless the
    // test starts a server of its own, so that no run ever talks to another machine.
    std::string highscore_server = "127.0.0.1:1";
    // XDG_DATA_HOME of the run; empty leaves it unset, so that the game keeps its files
    // (replays) under the run's own home folder and never in the tester's.
    std::string data_home;
    // Variables set for the run after those above, so also in their place (HOME, say).
    std::vector<std::pair<std::string, std::string>> environment;
    // Where the real audio callback's output goes: empty for the silent driver, a file
    // for the disk driver (16-bit stereo as mixed).
    std::string audio_file;
    // More of the environment: XDG folders, say.
    std::vector<std::pair<std::string, std::string>> more_env;

    // A program the game is started through, with its arguments; the game's path and
    // arguments follow them. Empty: the game is started itself.
    std::vector<std::string> launcher;

    // Where the run's replays go when data_home is empty.
    std::string replay_folder() const { return home.file(".local/share/karvelon/replays"); }

    // Runs the game with this script; a run that does not end within two minutes (times
    // the tests' time factor) fails.
    ChildResult run(const std::string& script);

    std::string file(const std::string& name) const { return home.file(name); }
    std::string settings_file() const { return home.file(".trelk.cfg"); }
    // The value of the settings file's line for that key; empty without such a line.
    std::string saved_setting(const std::string& key) const;
    // Writes the settings file the next run starts from.
    void write_settings(const std::string& text) const;
};

// The controls whole-game scripts press, by name. Their rectangles, on the 1024 x 768
// window of "-window", are in one table (game_run.cpp).
enum class Control {
    menu_start,
    menu_help,
    menu_high_scores,
    menu_records,
    menu_settings,
    menu_credits,
    menu_quit,
    back,           // help, credits, settings, shop and high scores: bottom left
    continue_level, // briefing and results: bottom right
    play_motor,     // play's Start/Stop button, bottom left
    play_shop,      // play's shop button, bottom right
    money_counter,  // the money at the top right of play and of the screens
};
PixelRect control_rect(Control control);

// The cheat code of this build (the build setting KARVELON_CHEAT_CODE).
inline constexpr const char* cheat_code = KARVELON_TEST_CHEAT_CODE;

// An input script built event by event, each at its frame.
class Script {
  public:
    // Any event line of the input script.
    Script& at(int frame, const std::string& event);
    // A press of the left button in the middle of the control (screens act on the press).
    Script& click(int frame, Control control);
    // A key pressed and released, by its SDL name.
    Script& key(int frame, const std::string& name);
    Script& screenshot(int frame, const std::string& path);
    Script& close(int frame);
    // The cheat code typed during play, one letter a frame from `frame` on; the frame
    // after the last letter is `frame + 5`.
    Script& type_cheat(int frame);
    // From the menu: Start at `frame`, then the briefing's continue button three frames
    // later; play begins on the frame after that.
    Script& start_game(int frame);

    const std::string& text() const { return text_; }
    operator const std::string&() const { return text_; }

  private:
    std::string text_;
};

// Level 1 as a player would play it at five frames a second: the motor on, one stroke
// along the first piece's middle groove (only partly deep enough), the motor off so that
// the piece rises and is paid; the other pieces are never cut, and the level runs out of
// time (210 s, 1050 frames) and is failed. Play begins at frame 6.
Script first_level_cut_and_failed();
// The frame at which that level's results screen shows.
inline constexpr int first_level_results_frame = 1070;

// The lines of some output that start with `prefix`, in order.
std::vector<std::string> lines_starting(const std::string& text, const std::string& prefix);

// The music a run started, in order, without the "playing: " before each name.
std::vector<std::string> music_played(const std::string& out);
