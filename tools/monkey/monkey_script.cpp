#include "monkey_script.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string_view>

uint64_t MonkeyRandom::next() {
    // splitmix64
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

int MonkeyRandom::range(int lo, int hi) {
    if (hi <= lo)
        return lo;
    const uint64_t span = uint64_t(int64_t(hi) - int64_t(lo)) + 1;
    return int(int64_t(lo) + int64_t(next() % span));
}

bool MonkeyRandom::chance(double p) {
    return double(next() >> 11) * 0x1.0p-53 < p;
}

namespace {

// Every key the monkey presses, by the names SDL gives them.
constexpr const char* every_key[] = {
    "A",         "B",          "C",         "D",           "E",          "F",
    "G",         "H",          "I",         "J",           "K",          "L",
    "M",         "N",          "O",         "P",           "Q",          "R",
    "S",         "T",          "U",         "V",           "W",          "X",
    "Y",         "Z",          "0",         "1",           "2",          "3",
    "4",         "5",          "6",         "7",           "8",          "9",
    "F1",        "F2",         "F3",        "F4",          "F5",         "F6",
    "F7",        "F8",         "F9",        "F10",         "F11",        "F12",
    "Escape",    "Space",      "Return",    "Backspace",   "Tab",        "Up",
    "Down",      "Left",       "Right",     "Home",        "End",        "PageUp",
    "PageDown",  "Insert",     "Delete",    "CapsLock",    "Pause",      "Menu",
    "-",         "=",          "[",         "]",           "\\",         ";",
    "'",         "`",          ",",         ".",           "/",          "Keypad Enter",
    "Keypad 0",  "Keypad 5",   "Keypad +",  "Keypad -",    "Keypad *",   "Keypad /",
    "Left Ctrl", "Left Shift", "Left Alt",  "Right Shift", "Right Ctrl", "Right Alt",
    "Left GUI",  "Numlock",    "ScrollLock"};
constexpr const char* modifier_keys[] = {"Left Shift", "Right Shift", "Left Ctrl",
                                         "Right Ctrl", "Left Alt",    "Right Alt"};
// The keys that move or turn the player while they are held.
constexpr const char* held_keys[] = {"W", "A", "S", "D", "Left Shift", "Up", "Right"};

// The pieces typed text is made of: plain letters, punctuation the protocol must escape,
// Latin-1 letters the list keeps, and characters the list has no place for.
constexpr std::string_view text_pieces[] = {
    "a",    "b",      "k",      "Z",      "q",
    "0",    "7",      " ",      " ",      "%",
    "&",    "=",      "+",      "\"",     "'",
    "<",    ">",      "\\",     "/",      "?",
    "#",    ";",      "é",      "ü",      "ß",
    "Ø",    "ñ",      "¿",      "ÿ",      "À",
    "©",    "€",      "Ω",      "中",     "\xF0\x9F\x98\x80",
    "\t",   "\u00A0", "\u200B", "\u0085", "DROP TABLE scores;--",
    "Äijä", "turner"};

// One monkey run's writing state: the frame the next move starts at and the window size
// the game has when it gets there.
class ScriptWriter {
  public:
    explicit ScriptWriter(const MonkeyPlan& plan)
        : plan_(plan), random_(plan.seed), width_(plan.start_width), height_(plan.start_height) {}

    std::string write() {
        frame_ = uint32_t(random_.range(5, 30));
        while (frame_ + 1 < plan_.frames)
            one_move();
        if (!plan_.last_screenshot.empty() && plan_.frames > 0)
            line(plan_.frames - 1, "screenshot " + plan_.last_screenshot);
        line(plan_.frames, "close");
        return std::move(text_);
    }

  private:
    const MonkeyPlan& plan_;
    MonkeyRandom random_;
    std::string text_;
    uint32_t frame_ = 0;
    int width_, height_;

    // Events past the close are never written; a move cut short leaves keys and buttons
    // held, as a player closing the window in the middle of a drag would.
    void line(uint32_t frame, const std::string& event) {
        if (frame >= plan_.frames && event != "close")
            return;
        text_ += std::to_string(frame) + " " + event + "\n";
    }
    void at(uint32_t frame_offset, const std::string& event) { line(frame_ + frame_offset, event); }
    void wait(int lo, int hi) { frame_ += uint32_t(random_.range(lo, hi)); }

    static std::string point(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }

    // A point of the window, now and then a little outside it (a drag that leaves the
    // window still reports where the pointer is).
    void anywhere(int& x, int& y) {
        const int margin = random_.chance(0.05) ? 40 : 0;
        do {
            x = random_.range(-margin, width_ - 1 + margin);
            y = random_.range(-margin, height_ - 1 + margin);
        } while (!plan_.allow_quit && on_quit_button(x, y));
    }
    // A point inside the rectangle (left, top, width, height), its edges left out: the
    // screens count a point on an edge as outside.
    void inside(int left, int top, int w, int h, int& x, int& y) {
        do {
            x = random_.range(left + 1, left + std::max(w - 1, 1));
            y = random_.range(top + 1, top + std::max(h - 1, 1));
        } while (!plan_.allow_quit && on_quit_button(x, y));
    }
    bool on_quit_button(int x, int y) const {
        // The main menu's lowest button, 256 x 40, 30 pixels from the right edge.
        return x >= width_ - 286 && x <= width_ - 30 && y >= height_ - 40 && y <= height_;
    }

    const char* button() {
        const int r = random_.range(0, 9);
        return r < 7 ? "left" : r < 9 ? "right" : "middle";
    }
    void click_at(int x, int y, const char* which = "left") {
        at(0, "motion " + point(x, y));
        at(0, std::string("down ") + which + " " + point(x, y));
        at(uint32_t(random_.range(0, 4)), std::string("up ") + which + " " + point(x, y));
        wait(2, 8);
    }
    void key(const std::string& name) {
        at(0, "key " + name);
        wait(1, 6);
    }

    void one_move() {
        // Relative weights of the moves; the menu's way out only when quitting is allowed.
        struct Move {
            int weight;
            void (ScriptWriter::*make)();
        };
        static constexpr Move moves[] = {
            {8, &ScriptWriter::random_click}, {6, &ScriptWriter::drag},
            {3, &ScriptWriter::wander},       {8, &ScriptWriter::random_key},
            {3, &ScriptWriter::hold_key},     {3, &ScriptWriter::wheel},
            {2, &ScriptWriter::random_text},  {2, &ScriptWriter::resize},
            {8, &ScriptWriter::menu_start},   {10, &ScriptWriter::menu_other},
            {10, &ScriptWriter::back_button}, {10, &ScriptWriter::continue_button},
            {3, &ScriptWriter::shop_button},  {7, &ScriptWriter::cut},
            {8, &ScriptWriter::cheat},        {4, &ScriptWriter::enter_name},
            {2, &ScriptWriter::settings_row}, {2, &ScriptWriter::shop_moves},
            {2, &ScriptWriter::idle},         {3, &ScriptWriter::leave},
            {3, &ScriptWriter::choose_tool},  {1, &ScriptWriter::burn},
        };
        int total = 0;
        for (const Move& m : moves)
            total += m.weight;
        int pick = random_.range(0, total - 1);
        for (const Move& m : moves) {
            if (pick < m.weight) {
                (this->*m.make)();
                return;
            }
            pick -= m.weight;
        }
    }

    void random_click() {
        int x, y;
        anywhere(x, y);
        click_at(x, y, button());
    }

    // A press, a path of motions with the button held, a release where the path ended.
    void drag() {
        const char* which = button();
        int x, y;
        anywhere(x, y);
        at(0, "motion " + point(x, y));
        at(0, std::string("down ") + which + " " + point(x, y));
        const int steps = random_.range(2, 25);
        const int dx = random_.range(-60, 60), dy = random_.range(-40, 40);
        for (int i = 0; i < steps; ++i) {
            x += dx + random_.range(-10, 10);
            y += dy + random_.range(-10, 10);
            at(uint32_t(i / 2 + 1), "motion " + point(x, y) + " " + which);
        }
        frame_ += uint32_t(steps / 2 + 1);
        at(0, std::string("up ") + which + " " + point(x, y));
        wait(1, 8);
    }

    void wander() {
        const int steps = random_.range(2, 15);
        for (int i = 0; i < steps; ++i) {
            int x, y;
            anywhere(x, y);
            at(uint32_t(i), "motion " + point(x, y));
        }
        wait(steps, steps + 5);
    }

    void random_key() {
        const char* name;
        do
            name = every_key[random_.range(0, int(std::size(every_key)) - 1)];
        while (!plan_.allow_quit &&
               (std::string_view(name) == "Escape" || name == std::string_view("Q")));
        if (random_.chance(0.15)) {
            // With a modifier held, or held itself for a while.
            const char* modifier =
                modifier_keys[random_.range(0, int(std::size(modifier_keys)) - 1)];
            at(0, std::string("keydown ") + modifier);
            at(1, std::string("key ") + name);
            at(uint32_t(random_.range(2, 10)), std::string("keyup ") + modifier);
            wait(3, 12);
        } else if (random_.chance(0.1)) {
            at(0, std::string("keydown ") + name);
            at(uint32_t(random_.range(1, 30)), std::string("keyup ") + name);
            wait(1, 10);
        } else {
            key(name);
        }
    }

    // Walking and turning keys held for a while, sometimes two at once.
    void hold_key() {
        const char* first = held_keys[random_.range(0, int(std::size(held_keys)) - 1)];
        const char* second = held_keys[random_.range(0, int(std::size(held_keys)) - 1)];
        const uint32_t length = uint32_t(random_.range(3, 60));
        at(0, std::string("keydown ") + first);
        if (random_.chance(0.3)) {
            at(2, std::string("keydown ") + second);
            at(length, std::string("keyup ") + second);
        }
        at(length, std::string("keyup ") + first);
        frame_ += length;
        wait(1, 5);
    }

    void wheel() {
        const int notches = random_.range(1, 8);
        const char* way = random_.chance(0.5) ? "wheel up" : "wheel down";
        for (int i = 0; i < notches; ++i)
            at(uint32_t(i / 2), way);
        wait(notches / 2 + 1, notches + 4);
    }

    std::string some_text(int pieces) {
        std::string text;
        for (int i = 0; i < pieces; ++i)
            text += text_pieces[random_.range(0, int(std::size(text_pieces)) - 1)];
        return text;
    }

    void random_text() {
        at(0, "text " + some_text(random_.range(1, 12)));
        wait(1, 6);
    }

    void resize() {
        struct Size {
            int w, h;
        };
        // The corners of the range, odd aspect ratios, the usual sizes, or anything between.
        static constexpr Size sizes[] = {{monkey_min_width, monkey_min_height},
                                         {monkey_max_width, monkey_max_height},
                                         {monkey_min_width, monkey_max_height},
                                         {monkey_max_width, monkey_min_height},
                                         {640, 900},
                                         {640, 480},
                                         {800, 600},
                                         {1024, 768},
                                         {1280, 720},
                                         {1366, 768}};
        if (random_.chance(0.4)) {
            const Size& s = sizes[random_.range(0, int(std::size(sizes)) - 1)];
            width_ = s.w;
            height_ = s.h;
        } else {
            width_ = random_.range(monkey_min_width, monkey_max_width);
            height_ = random_.range(monkey_min_height, monkey_max_height);
        }
        at(0, "resize " + point(width_, height_));
        // Sometimes two in quick succession, as a dragged window edge sends them.
        if (random_.chance(0.2)) {
            width_ =
                std::clamp(width_ + random_.range(-50, 50), monkey_min_width, monkey_max_width);
            height_ =
                std::clamp(height_ + random_.range(-50, 50), monkey_min_height, monkey_max_height);
            at(1, "resize " + point(width_, height_));
        }
        wait(2, 10);
    }

    // The main menu's seven buttons (256 x 40) stand at the bottom right, top to bottom:
    // Start, Help, High scores, Records, Settings, Credits, Quit.
    void menu_button(int i) {
        int x, y;
        inside(width_ - 286, height_ - 280 + 40 * i, 256, 40, x, y);
        click_at(x, y);
    }
    void menu_start() {
        menu_button(0);
        wait(5, 20);
    }
    void menu_other() {
        menu_button(random_.range(1, plan_.allow_quit && random_.chance(0.05) ? 6 : 5));
    }

    // The back buttons of the help, credits, settings, high scores and the shop, and the
    // motor button of play, all in the bottom-left corner (138 x 74).
    void back_button() {
        int x, y;
        inside(0, height_ - 74, 138, 74, x, y);
        click_at(x, y);
    }

    // The continue buttons of the briefing and the results (bottom right, 170 x 74). No
    // point of them is clear of everything: left of play's shop button lies the menu's
    // Credits button, right of the menu's buttons the shop button. Above the Quit button
    // either way.
    void continue_button() {
        int x, y;
        if (random_.chance(0.5))
            inside(width_ - 170, height_ - 74, 33, 34, x, y);
        else
            inside(width_ - 30, height_ - 74, 30, 74, x, y);
        click_at(x, y);
    }

    // The shop button of play (bottom right, 138 x 74).
    void shop_button() {
        int x, y;
        inside(width_ - 138, height_ - 74, 138, 74, x, y);
        click_at(x, y);
    }

    // A cut: the motor on, the tool pressed onto the wood near the middle of the view and
    // led along it, released; sometimes the motor off again so that the piece is paid.
    void cut() {
        if (random_.chance(0.6))
            key("Space");
        if (random_.chance(0.5))
            wait(20, 60);
        int x = width_ / 2 + random_.range(-width_ / 4, width_ / 4);
        int y = height_ / 2 + random_.range(-height_ / 10, height_ / 10);
        at(0, "motion " + point(x, y));
        at(1, "down left " + point(x, y));
        const int steps = random_.range(3, 60);
        const int step = random_.range(-6, 6);
        for (int i = 0; i < steps; ++i) {
            x += step + random_.range(-3, 3);
            y += random_.range(-2, 2);
            at(uint32_t(2 + i), "motion " + point(x, y) + " left");
        }
        at(uint32_t(steps + 2), "up left " + point(x, y));
        frame_ += uint32_t(steps + 3);
        if (random_.chance(0.3))
            key("Space");
        wait(1, 20);
    }

    // The chisel held still on the wood until it overheats and breaks, which loses the
    // level and so ends the game at the high-score screen: the one way to its name entry.
    // The motor is switched halfway, so that one half cuts whether it ran before or not.
    void burn() {
        const int x = width_ / 2, y = height_ / 2;
        const uint32_t half = uint32_t(random_.range(300, 420));
        at(0, "motion " + point(x, y));
        at(1, "down left " + point(x, y));
        at(2, "key Space");
        at(2 + half, "key Space");
        at(2 + 2 * half, "up left " + point(x, y));
        frame_ += 3 + 2 * half;
        wait(1, 20);
    }

    // The cheat code, then the level passed (F1), money (F2), or both.
    void cheat() {
        // A q in the code would leave the main menu, the one thing this plan may not do.
        if (!plan_.allow_quit && plan_.cheat_code.find('q') != std::string::npos)
            return;
        for (char c : plan_.cheat_code) {
            at(0, std::string("key ") + char(c - 'a' + 'A'));
            frame_ += 1;
        }
        const int r = random_.range(0, 3);
        if (r != 0)
            key("F2");
        if (r != 1)
            key("F1");
        wait(5, 30);
    }

    // A name typed on the high-score screen, corrected a little, then sent (or given up).
    void enter_name() {
        const int pieces = random_.range(1, 3);
        for (int i = 0; i < pieces; ++i) {
            at(0, "text " + some_text(random_.range(1, 10)));
            wait(1, 4);
        }
        for (int i = random_.range(0, 3); i > 0; --i)
            key("Backspace");
        if (random_.chance(0.8))
            key(random_.chance(0.8) ? "Return" : "Keypad Enter");
        else if (plan_.allow_quit)
            key("Escape");
        wait(5, 30);
    }

    // The settings screen's row: a 300 x 32 strip under the middle of the window.
    void settings_row() {
        int x, y;
        inside(width_ / 2 - 150, height_ / 2, 300, 32, x, y);
        click_at(x, y);
    }

    // In the shop: the row of tools flung left or right, and the buy buttons below the
    // cards.
    void shop_moves() {
        if (random_.chance(0.5)) {
            int x = random_.range(width_ / 4, 3 * width_ / 4), y = height_ / 2;
            at(0, "motion " + point(x, y));
            at(0, "down left " + point(x, y));
            const int dx = random_.chance(0.5) ? 30 : -30;
            for (int i = 1; i <= 4; ++i)
                at(uint32_t(i), "motion " + point(x + dx * i, y) + " left");
            at(5, "up left " + point(x + dx * 4, y));
            frame_ += 6;
        }
        int x, y;
        inside(0, 3 * height_ / 4, width_, 64, x, y);
        click_at(x, y);
    }

    void idle() { wait(10, 120); }

    // A tool chosen by its number (0 and 9 have no slot) or stepped through with the arrows.
    void choose_tool() {
        static constexpr const char* keys[] = {"0", "1", "2", "3",  "4",    "5",    "6",
                                               "7", "8", "9", "Up", "Down", "Left", "Right"};
        key(keys[random_.range(0, int(std::size(keys)) - 1)]);
    }

    // Escape or q: out of a level, a screen, or (from the main menu) out of the game.
    void leave() {
        if (plan_.allow_quit)
            key(random_.chance(0.8) ? "Escape" : "Q");
        else
            back_button();
    }
};

} // namespace

std::string monkey_script(const MonkeyPlan& plan) {
    return ScriptWriter(plan).write();
}
