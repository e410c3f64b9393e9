#pragma once

#include <cstdint>
#include <string>

// The input script of one monkey run: random but seeded play of the whole game through
// the game's KARVELON_SCRIPT seam. Clicks land anywhere, but more often on the buttons the
// screens have at the window's current size; every key is pressed, the cheat code is typed
// now and then to pass a level or to earn money, names are typed for the high-score list,
// and the window is resized between 320 x 240 and 1920 x 1080. The script is written
// blind (it cannot see which screen is up), so it mixes the moves of every screen.
struct MonkeyPlan {
    uint64_t seed = 1;
    // The window is closed at this frame, the script's last event; the frame before it is
    // saved as a screenshot to `last_screenshot` (when set), which shows that the run got
    // that far.
    uint32_t frames = 1000;
    std::string last_screenshot;
    // Whether the moves that leave the game from the main menu (Escape, q, the Quit button)
    // are made. Without them one run of the game lasts the whole script.
    bool allow_quit = true;
    std::string cheat_code = "vokzu"; // five lower-case letters
    int start_width = 1024, start_height = 768;
};

// The smallest and largest window sizes the monkey asks for.
constexpr int monkey_min_width = 320, monkey_min_height = 240;
constexpr int monkey_max_width = 1920, monkey_max_height = 1080;

// The script's text: one event a line, in frame order, ending with the close.
std::string monkey_script(const MonkeyPlan& plan);

// A small generator of our own: the same numbers from the same seed on every machine and
// standard library.
class MonkeyRandom {
  public:
    explicit MonkeyRandom(uint64_t seed) : state_(seed) {}
    uint64_t next();
    // A whole number from lo to hi, both included.
    int range(int lo, int hi);
    // True with probability p.
    bool chance(double p);

  private:
    uint64_t state_;
};
