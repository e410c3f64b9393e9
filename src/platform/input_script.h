#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

// A timed input script (KARVELON_SCRIPT): plain text, one event a line, each led by the
// number of the frame at which it happens. Frames are counted at present_frame: frame 0
// is the first frame drawn, frame n the one drawn after n presents. The events of frame
// n are pushed with SDL_PushEvent when frame n begins, so they travel the path a player's
// do and the frame's poll_event sees them; a screenshot of frame n is taken just before
// frame n is shown, so it holds what the frame drew after its events.
//
//   <frame> motion <x> <y> [left] [middle] [right]   pointer to (x, y), those buttons held
//   <frame> down <left|middle|right> <x> <y>         button pressed at (x, y)
//   <frame> up <left|middle|right> <x> <y>           button released at (x, y)
//   <frame> wheel <up|down>
//   <frame> keydown <key>   <frame> keyup <key>      by SDL key name: Escape, Return, A, Left
//   <frame> key <key>                                a press: down, then up
//   <frame> text <text>                              typed text (UTF-8), to the line's end
//   <frame> screenshot <path>                        the frame as a PNG file
//   <frame> resize <width> <height>                  the window resized
//   <frame> close                                    the window's close button
//   <frame> focus <lost|gained>                      the window loses or gains the focus
//
// Blank lines and lines starting with "#" are skipped. A line that does not read raises
// an error naming the script and the line number before anything happens; so does a line
// longer than longest_script_line bytes, which is read no further.

constexpr size_t longest_script_line = 4096;

enum class ScriptAction {
    motion,
    button_down,
    button_up,
    wheel,
    key_down,
    key_up,
    key_press,
    text,
    screenshot,
    resize,
    close,
    focus,
};

struct ScriptStep {
    uint32_t frame = 0;
    int line = 0;
    ScriptAction action = ScriptAction::close;
    int x = 0, y = 0;     // pointer position, wheel direction (y), new size, focus (x: 1 gained)
    uint32_t buttons = 0; // motion: SDL button mask; down/up: SDL button number
    int32_t key = 0;      // SDL_Keycode
    std::string text;     // typed text or screenshot path
};

// Reads script text; `name` names it in error messages. Steps come out in frame order,
// lines of one frame in file order.
std::vector<ScriptStep> parse_input_script(std::istream& in, const std::string& name);
std::vector<ScriptStep> parse_input_script(const std::string& text, const std::string& name);

// The running script. Tests reset it by assigning a fresh InputScriptState.
struct InputScriptState {
    bool environment_read = false;
    std::vector<ScriptStep> events; // everything but screenshots
    std::vector<ScriptStep> screenshots;
    size_t next_event = 0;
    size_t next_screenshot = 0;
    uint32_t frame = 0;               // the frame being drawn
    uint16_t held_modifiers = 0;      // SDL_Keymod of the scripted modifier keys held
    int pointer_x = 0, pointer_y = 0; // where the script left the pointer
};
extern InputScriptState input_script;

// Starts the script of that file at frame 0 (pushing frame 0's events).
// Raises "Unable to load input script <path>" or a bad line's error.
void start_input_script(const std::string& path);

// Starts the script named by KARVELON_SCRIPT, once per process; called by create_window.
void start_input_script_from_environment();

// For present_frame: the screenshots of the frame about to be shown.
void take_script_screenshots();
// For present_frame, after the swap: the next frame begins; its events are pushed.
void advance_input_script();
