/*
 * Tests the input script: a file named by KARVELON_SCRIPT, read when the window opens, whose lines
 * of a frame number, an action and its arguments come back from poll_event as SDL events in that
 * frame. run_frames plays the game loop, polling events and presenting one frame at a time, and
 * keeps the input events with the frame they came in. The parser tests call parse_input_script and
 * start_input_script directly and check the order of the steps, the error messages and the
 * line-length limit.
 */
#include "platform/event_pump.h"
#include "platform_test_support.h"

#include <GL/gl.h>
#include <cstring>
#include <functional>

namespace {

// Runs frames 0..count-1 of a screen loop and records each event with its frame.
struct Seen {
    // The loop index when the event was polled, that is how many frames this call had presented
    // before it.
    int frame;
    SDL_Event event;
};

// With `focus`, the window's focus changes are recorded too.
std::vector<Seen> run_frames(int count, bool focus = false) {
    std::vector<Seen> seen;
    for (int frame = 0; frame < count; ++frame) {
        SDL_Event event;
        while (poll_event(event)) {
            switch (event.type) {
            case SDL_MOUSEMOTION:
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
            case SDL_MOUSEWHEEL:
            case SDL_KEYDOWN:
            case SDL_KEYUP:
            case SDL_TEXTINPUT:
                // Input events are always kept; window events only with `focus`, and then only
                // focus changes.
                seen.push_back({frame, event});
                break;
            case SDL_WINDOWEVENT:
                if (focus && (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                              event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED))
                    seen.push_back({frame, event});
                break;
            default:
                break; // window housekeeping
            }
        }
        // Each pass ends with a presented frame, and the events scripted for a frame number come
        // out of the polls after that many presents.
        glClear(GL_COLOR_BUFFER_BIT);
        present_frame();
    }
    return seen;
}

class InputScriptTest : public WindowTest {
  protected:
    TempDir dir;
    std::string script_path() const { return dir.file("input.txt"); }

    void start_window_with_script(const std::string& text) {
        write_file(script_path(), text);
        // The variable is set only around open_window, which reads the script then, and is cleared
        // so that windows opened by later tests start without a script.
        setenv("KARVELON_SCRIPT", script_path().c_str(), 1);
        open_window();
        unsetenv("KARVELON_SCRIPT");
    }
};

TEST_F(InputScriptTest, ScriptedClickArrivesAsButtonEventsAtItsFrame) {
    start_window_with_script("# a click on the wood\n"
                             "3 down left 120 45\n"
                             "5 up left 121 46\n");
    std::vector<Seen> seen = run_frames(8);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].frame, 3);
    EXPECT_EQ(seen[0].event.type, Uint32(SDL_MOUSEBUTTONDOWN));
    EXPECT_EQ(seen[0].event.button.button, SDL_BUTTON_LEFT);
    EXPECT_EQ(seen[0].event.button.state, SDL_PRESSED);
    EXPECT_EQ(seen[0].event.button.x, 120);
    EXPECT_EQ(seen[0].event.button.y, 45);
    // The event carries the game window's id, as one from the system would.
    EXPECT_EQ(seen[0].event.button.windowID, SDL_GetWindowID(game_window.window));
    EXPECT_EQ(seen[1].frame, 5);
    EXPECT_EQ(seen[1].event.type, Uint32(SDL_MOUSEBUTTONUP));
    EXPECT_EQ(seen[1].event.button.state, SDL_RELEASED);
    EXPECT_EQ(seen[1].event.button.x, 121);
}

TEST_F(InputScriptTest, EveryKindOfEventArrivesAsThePlayersWould) {
    start_window_with_script("0 motion 10 20\n"
                             "1 motion 15 18 left right\n"
                             "2 down right 15 18\n"
                             "2 wheel up\n"
                             "2 wheel down\n"
                             "4 keydown Left Shift\n"
                             "4 key A\n"
                             "4 keyup Left Shift\n"
                             "4 key Escape\n"
                             "6 text Grüße, 1 two\n"
                             "6 key Keypad Enter\n");
    std::vector<Seen> seen = run_frames(8);
    // The 11 lines give 14 events: key A, key Escape and key Keypad Enter each give a key down and
    // a key up, the other lines one event each.
    ASSERT_EQ(seen.size(), 14u);

    // Pointer motion, with the relative move and the buttons held.
    EXPECT_EQ(seen[0].frame, 0);
    EXPECT_EQ(seen[0].event.motion.x, 10);
    EXPECT_EQ(seen[0].event.motion.state, 0u);
    EXPECT_EQ(seen[1].frame, 1);
    // The move is relative to the previous motion line: 15 - 10 = 5 and 18 - 20 = -2.
    EXPECT_EQ(seen[1].event.motion.xrel, 5);
    EXPECT_EQ(seen[1].event.motion.yrel, -2);
    EXPECT_EQ(seen[1].event.motion.state, Uint32(SDL_BUTTON_LMASK | SDL_BUTTON_RMASK));
    EXPECT_EQ(seen[2].event.button.button, SDL_BUTTON_RIGHT);

    // The wheel: up is positive, at the pointer.
    EXPECT_EQ(seen[3].event.type, Uint32(SDL_MOUSEWHEEL));
    EXPECT_EQ(seen[3].event.wheel.y, 1);
    // The wheel event carries the pointer's position from the last motion line, 15.
    EXPECT_EQ(seen[3].event.wheel.mouseX, 15);
    EXPECT_EQ(seen[4].event.wheel.y, -1);

    // Keys by name, lines of one frame in file order; the held shift shows as a modifier.
    struct Key {
        Uint32 type;
        SDL_Keycode sym;
        bool shifted;
    };
    // Shift goes down before A and up after A's release, so both A events carry the shift modifier
    // and the Escape pair does not.
    const Key keys[] = {
        {SDL_KEYDOWN, SDLK_LSHIFT, true},  {SDL_KEYDOWN, SDLK_a, true},
        {SDL_KEYUP, SDLK_a, true},         {SDL_KEYUP, SDLK_LSHIFT, false},
        {SDL_KEYDOWN, SDLK_ESCAPE, false}, {SDL_KEYUP, SDLK_ESCAPE, false},
    };
    for (size_t i = 0; i < std::size(keys); ++i) {
        const SDL_Event& e = seen[5 + i].event;
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[5 + i].frame, 4);
        EXPECT_EQ(e.type, keys[i].type);
        EXPECT_EQ(e.key.keysym.sym, keys[i].sym);
        EXPECT_EQ(e.key.keysym.scancode, SDL_GetScancodeFromKey(keys[i].sym));
        EXPECT_EQ((e.key.keysym.mod & KMOD_LSHIFT) != 0, keys[i].shifted);
    }

    // Text as typed, UTF-8, the rest of the line.
    EXPECT_EQ(seen[11].frame, 6);
    EXPECT_EQ(seen[11].event.type, Uint32(SDL_TEXTINPUT));
    EXPECT_STREQ(seen[11].event.text.text, "Grüße, 1 two");
    // After the text at 11, the Keypad Enter down is at 12 and its up at 13.
    EXPECT_EQ(seen[12].event.key.keysym.sym, SDLK_KP_ENTER);
}

TEST_F(InputScriptTest, LongTextIsSplitBetweenCharacters) {
    std::string text;
    for (int i = 0; i < 20; ++i)
        text += "ä"; // two bytes each: 40 bytes, more than one text event holds
    start_window_with_script("1 text " + text + "\n");
    std::vector<Seen> seen = run_frames(3);
    std::string joined;
    for (const Seen& s : seen) {
        ASSERT_EQ(s.event.type, Uint32(SDL_TEXTINPUT));
        // Every character is two bytes, so an odd length would mean a piece ended inside a
        // character.
        EXPECT_EQ(std::strlen(s.event.text.text) % 2, 0u); // never half a character
        joined += s.event.text.text;
    }
    // More than one event shows the 40 bytes were split at all.
    EXPECT_GT(seen.size(), 1u);
    EXPECT_EQ(joined, text);
}

TEST_F(InputScriptTest, ScriptedResizeTravelsThroughTheWindow) {
    start_window_with_script("2 resize 640 400\n");
    run_frames(2);
    // After frames 0 and 1 the width is still the one the window opened with.
    EXPECT_EQ(screen_width, 320);
    // run_frames restarts its own count at 0, but the script counts frames presented since the
    // window opened, so this third frame is frame 2 and brings the resize.
    run_frames(1);
    EXPECT_EQ(screen_width, 640);
    EXPECT_EQ(screen_height, 400);
}

TEST_F(InputScriptTest, FocusLinesReachTheGameAsWindowEvents) {
    start_window_with_script("1 focus lost\n2 focus gained\n");
    std::vector<Seen> seen = run_frames(4, true);
    // Whatever the window itself reported as it opened is not the script's.
    std::erase_if(seen, [](const Seen& s) { return s.frame == 0; });
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].frame, 1);
    EXPECT_EQ(seen[0].event.type, Uint32(SDL_WINDOWEVENT));
    EXPECT_EQ(seen[0].event.window.event, SDL_WINDOWEVENT_FOCUS_LOST);
    EXPECT_EQ(seen[1].frame, 2);
    EXPECT_EQ(seen[1].event.window.event, SDL_WINDOWEVENT_FOCUS_GAINED);
}

TEST(InputScriptParse, BadLinesNameTheScriptAndTheLine) {
    struct Case {
        const char* line;
        const char* reason;
    };
    // Each reason is looked for as a part of the message, so it need only be a piece of the full
    // text.
    const Case cases[] = {
        {"jump 3", "expected a frame number first"},
        {"-2 close", "expected a frame number first"},
        {"5", "expected an event after the frame number"},
        {"5 jump", "unknown event \"jump\""},
        {"5 down 10 20", "expected a button"},
        {"5 down left 10", "expected the y position"},
        {"5 down left 10 20 30", "unexpected \"30\""},
        {"5 motion 1 2 both", "expected held buttons"},
        {"5 wheel left", "expected wheel up or wheel down"},
        {"5 key Flubber", "unknown key name \"Flubber\""},
        {"5 keydown", "unknown key name"},
        {"5 text", "expected the text to type"},
        {"5 text \xff\xfe", "not UTF-8"},
        {"5 screenshot", "expected the path"},
        {"5 resize 0 10", "at least 1 x 1"},
        {"5 close now", "unexpected \"now\""},
        {"5 focus", "expected focus lost or focus gained"},
        {"5 focus away", "expected focus lost or focus gained"},
        {"5 focus lost now", "unexpected \"now\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The bad line is always the fourth, after a comment, a blank line and a valid motion
        // line, so the message must count those lines too; the close after it is valid, so only
        // the bad line can be the cause.
        std::string script = "# header\n\n0 motion 1 1\n" + std::string(c.line) + "\n9 close\n";
        try {
            parse_input_script(script, "demo.txt");
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            std::string message = e.what();
            EXPECT_NE(message.find("input script demo.txt line 4: "), std::string::npos) << message;
            EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        }
    }
}

TEST(InputScriptParse, StepsComeInFrameOrderAndTheLastLineNeedsNoLineFeed) {
    std::vector<ScriptStep> steps =
        parse_input_script("7 close\n2 key B\r\n  # indented comment\n2 key A\n0 wheel up", "s");
    ASSERT_EQ(steps.size(), 4u);
    EXPECT_EQ(steps[0].frame, 0u);
    EXPECT_EQ(steps[0].line, 5);
    EXPECT_EQ(steps[1].key, SDLK_b); // a carriage return is not part of the key name
    EXPECT_EQ(steps[2].key, SDLK_a);
    EXPECT_EQ(steps[3].action, ScriptAction::close);
}

TEST(InputScriptParse, OverlongLineIsRefusedWithoutReadingItAll) {
    // The longest line still reads; one byte more is refused, naming the line.
    std::string longest = "0 screenshot /tmp/";
    // The line becomes exactly longest_script_line bytes, not counting its line feed.
    longest += std::string(longest_script_line - longest.size(), 'a');
    EXPECT_EQ(parse_input_script(longest + "\n", "s").size(), 1u);
    try {
        parse_input_script("0 close\n" + longest + "a\n1 close\n", "s");
        ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "input script s line 2: longer than 4096 bytes");
    }
    // A line that never ends stops the start instead of filling the memory.
    try {
        // /dev/zero gives zero bytes without end and never a line feed, so the start has to stop
        // at the limit.
        start_input_script("/dev/zero");
        ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "input script /dev/zero line 1: longer than 4096 bytes");
    }
}

TEST_F(InputScriptTest, MissingScriptFileIsAnError) {
    setenv("KARVELON_SCRIPT", dir.file("absent.txt").c_str(), 1);
    try {
        // With the variable naming an absent file, open_window itself throws, naming the path.
        open_window();
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to load input script " + dir.file("absent.txt"));
    }
    unsetenv("KARVELON_SCRIPT");
}

} // namespace
