/*
 * Plays a text script of input as if a player gave it: each line names a frame and an action,
 * parse_input_script turns the lines into steps sorted by frame, and start_input_script splits
 * them into screenshots and events in the shared input_script state. Events are pushed onto SDL's
 * queue once the frame counter reaches theirs. advance_input_script raises the counter once per
 * frame, and take_script_screenshots saves the screenshots that are due. A script must be started
 * before either is called, and each start replaces the whole state with a new one.
 */
#include "platform/input_script.h"

#include "base/format.h"
#include "base/text.h"
#include "platform/screenshot.h"
#include "platform/window.h"

#include <SDL.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

// Shared with the frame clock, whose animation_ticks reads its frame count.
InputScriptState input_script;

namespace {

struct ActionName {
    const char* word;
    ScriptAction action;
};
// Words are matched whole, so key does not catch keydown or keyup.
constexpr ActionName action_names[] = {
    {"motion", ScriptAction::motion},         {"down", ScriptAction::button_down},
    {"up", ScriptAction::button_up},          {"wheel", ScriptAction::wheel},
    {"keydown", ScriptAction::key_down},      {"keyup", ScriptAction::key_up},
    {"key", ScriptAction::key_press},         {"text", ScriptAction::text},
    {"screenshot", ScriptAction::screenshot}, {"resize", ScriptAction::resize},
    {"close", ScriptAction::close},           {"focus", ScriptAction::focus},
};
// Keeps the table as long as the actions up to focus, so an action counted there without a word
// here fails to compile.
static_assert(std::size(action_names) == size_t(ScriptAction::focus) + 1);

struct ButtonName {
    const char* word;
    uint8_t button;
};
constexpr ButtonName button_names[] = {
    {"left", SDL_BUTTON_LEFT},
    {"middle", SDL_BUTTON_MIDDLE},
    {"right", SDL_BUTTON_RIGHT},
};

struct ModifierKey {
    SDL_Keycode key;
    uint16_t modifier;
};
// Keys whose presses push_key adds to, and whose releases it removes from, the modifier mask
// carried by every later key event.
constexpr ModifierKey modifier_keys[] = {
    {SDLK_LSHIFT, KMOD_LSHIFT}, {SDLK_RSHIFT, KMOD_RSHIFT}, {SDLK_LCTRL, KMOD_LCTRL},
    {SDLK_RCTRL, KMOD_RCTRL},   {SDLK_LALT, KMOD_LALT},     {SDLK_RALT, KMOD_RALT},
    {SDLK_LGUI, KMOD_LGUI},     {SDLK_RGUI, KMOD_RGUI},
};

bool parse_integer(const std::string& word, long long low, long long high, long long& out) {
    if (word.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    long long value = std::strtoll(word.c_str(), &end, 10);
    // errno reports overflow, *end rejects trailing text such as 12x, and the range is checked
    // last; an empty word is refused first because strtoll would read it as 0.
    if (errno != 0 || *end != '\0' || value < low || value > high)
        return false;
    out = value;
    return true;
}

bool valid_utf8(const std::string& text) {
    size_t i = 0;
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        // The lead byte alone gives the length: 0xxxxxxx is one byte, 110xxxxx two, 1110xxxx three
        // and 11110xxx four; any other lead, a stray continuation byte included, fails.
        size_t length = c < 0x80         ? 1
                        : (c >> 5) == 6  ? 2
                        : (c >> 4) == 14 ? 3
                        : (c >> 3) == 30 ? 4
                                         : 0;
        if (length == 0 || i + length > text.size())
            return false;
        // Only the 10xxxxxx form of each continuation byte is checked.
        for (size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        i += length;
    }
    return true;
}

// Thrown by the line parsers; parse_input_script adds the script's name and line number to it.
struct LineError {
    std::string reason;
};

// The next line without its line feed; false at the end of the text. At most one byte
// more than longest_script_line is kept, so that a line that never ends costs no more
// memory or time than that before it is refused.
bool read_script_line(std::streambuf& in, std::string& line) {
    line.clear();
    for (;;) {
        int c = in.sbumpc();
        // A last line without a line feed is still returned; only an empty remainder ends the
        // text.
        if (c == std::char_traits<char>::eof())
            return !line.empty();
        if (c == '\n')
            return true;
        line.push_back(static_cast<char>(c));
        // Returning one byte past the limit lets parse_input_script see the line as too long and
        // refuse it.
        if (line.size() > longest_script_line)
            return true;
    }
}

int read_coordinate(LineWords& reader, const char* what) {
    std::string word;
    long long value = 0;
    // A missing word fails the same way as a bad one; the allowed range is plus or minus 100000.
    if (!reader.next(word) || !parse_integer(word, -100000, 100000, value))
        throw LineError{format_string("expected the %s as a whole number", what)};
    return static_cast<int>(value);
}

// The button of that name, or null.
const ButtonName* find_button(const std::string& word) {
    for (const ButtonName& b : button_names)
        if (word == b.word)
            return &b;
    return nullptr;
}

uint8_t read_button(LineWords& reader) {
    std::string word;
    reader.next(word);
    if (const ButtonName* b = find_button(word))
        return b->button;
    throw LineError{"expected a button: left, middle or right"};
}

SDL_Keycode read_key(LineWords& reader) {
    // The whole rest of the line is the key name, so SDL names that contain spaces, such as Left
    // Shift, are read whole; an empty name is refused without asking SDL.
    std::string name(reader.rest_trimmed());
    SDL_Keycode key = name.empty() ? SDLK_UNKNOWN : SDL_GetKeyFromName(name.c_str());
    if (key == SDLK_UNKNOWN)
        throw LineError{"unknown key name \"" + name + "\""};
    return key;
}

void expect_end(LineWords& reader) {
    std::string word;
    if (reader.next(word))
        throw LineError{"unexpected \"" + word + "\" at the end"};
}

// One script line that is not blank or a comment.
ScriptStep parse_step(const std::string& line) {
    LineWords reader(line);
    ScriptStep step;
    std::string word;
    long long frame = 0;
    reader.next(word);
    // The frame must fit a uint32_t, from 0 to 4294967295.
    if (!parse_integer(word, 0, 0xFFFFFFFFll, frame))
        throw LineError{"expected a frame number first"};
    step.frame = static_cast<uint32_t>(frame);

    if (!reader.next(word))
        throw LineError{"expected an event after the frame number"};
    const ActionName* action = std::find_if(std::begin(action_names), std::end(action_names),
                                            [&](const ActionName& a) { return word == a.word; });
    if (action == std::end(action_names))
        throw LineError{"unknown event \"" + word + "\""};
    step.action = action->action;

    switch (step.action) {
    case ScriptAction::motion:
        step.x = read_coordinate(reader, "x position");
        step.y = read_coordinate(reader, "y position");
        // Any number of held buttons may follow, each adding its bit to the mask that becomes the
        // motion event's state.
        while (reader.next(word)) {
            const ButtonName* b = find_button(word);
            if (!b)
                throw LineError{"expected held buttons (left, middle, right), not \"" + word +
                                "\""};
            step.buttons |= SDL_BUTTON(b->button);
        }
        break;
    case ScriptAction::button_down:
    case ScriptAction::button_up:
        // For a press or release, buttons holds the button's number, not a mask; perform passes it
        // on as the event's button.
        step.buttons = read_button(reader);
        step.x = read_coordinate(reader, "x position");
        step.y = read_coordinate(reader, "y position");
        expect_end(reader);
        break;
    case ScriptAction::wheel:
        reader.next(word);
        if (word == "up")
            step.y = 1;
        else if (word == "down")
            step.y = -1;
        else
            throw LineError{"expected wheel up or wheel down"};
        expect_end(reader);
        break;
    case ScriptAction::key_down:
    case ScriptAction::key_up:
    case ScriptAction::key_press:
        // There is no expect_end here because read_key has taken the rest of the line.
        step.key = read_key(reader);
        break;
    case ScriptAction::text:
        // The text is taken as it stands, except that the carriage return of a CRLF file is
        // dropped, since the script is opened in binary mode.
        step.text = std::string(reader.rest());
        if (!step.text.empty() && step.text.back() == '\r')
            step.text.pop_back();
        if (step.text.empty())
            throw LineError{"expected the text to type"};
        if (!valid_utf8(step.text))
            throw LineError{"the text is not UTF-8"};
        break;
    case ScriptAction::screenshot:
        step.text = std::string(reader.rest_trimmed());
        if (step.text.empty())
            throw LineError{"expected the path of the screenshot"};
        break;
    case ScriptAction::resize:
        step.x = read_coordinate(reader, "width");
        step.y = read_coordinate(reader, "height");
        if (step.x < 1 || step.y < 1)
            throw LineError{"the size must be at least 1 x 1"};
        expect_end(reader);
        break;
    case ScriptAction::close:
        expect_end(reader);
        break;
    case ScriptAction::focus:
        reader.next(word);
        // x is 1 for gained and stays 0 for lost; perform reads it back to choose the window
        // event.
        if (word == "gained")
            step.x = 1;
        else if (word != "lost")
            throw LineError{"expected focus lost or focus gained"};
        expect_end(reader);
        break;
    }
    return step;
}

uint32_t window_id() {
    // Events pushed before the window exists carry id 0.
    return game_window.window ? SDL_GetWindowID(game_window.window) : 0;
}

void push(SDL_Event& event) {
    event.common.timestamp = SDL_GetTicks();
    // A failed push ends the script with SDL's message.
    if (SDL_PushEvent(&event) < 0)
        throw std::runtime_error(std::string("Unable to push a scripted event: ") + SDL_GetError());
}

void push_key(const ScriptStep& step, bool down) {
    InputScriptState& s = input_script;
    // The mask is updated before the event is built, so pressing Left Shift already carries
    // KMOD_LSHIFT and releasing it carries none.
    for (const ModifierKey& m : modifier_keys) {
        if (m.key == step.key) {
            if (down)
                s.held_modifiers |= m.modifier;
            else
                s.held_modifiers &= static_cast<uint16_t>(~m.modifier);
        }
    }
    SDL_Event event{};
    event.key.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = window_id();
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = step.key;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(step.key);
    event.key.keysym.mod = s.held_modifiers;
    push(event);
}

// Pushes the text in pieces that fit a text event, cut between characters.
void push_text(const std::string& text) {
    // One byte of SDL's text field is kept for the terminator, which the zeroed event supplies;
    // with SDL2's 32-byte field, a piece holds 31 bytes.
    constexpr size_t capacity = SDL_TEXTINPUTEVENT_TEXT_SIZE - 1;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = std::min(text.size(), start + capacity);
        // Steps back while the cut falls on a continuation byte: a three-byte character at bytes
        // 30 to 32 moves the cut from 31 to 30, leaving that character for the next piece. The
        // text was checked as UTF-8 when parsed, so the loop stops within three bytes.
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            --end;
        SDL_Event event{};
        event.text.type = SDL_TEXTINPUT;
        event.text.windowID = window_id();
        std::memcpy(event.text.text, text.data() + start, end - start);
        push(event);
        start = end;
    }
}

void perform(const ScriptStep& step) {
    InputScriptState& s = input_script;
    SDL_Event event{};
    switch (step.action) {
    case ScriptAction::motion:
        event.motion.type = SDL_MOUSEMOTION;
        event.motion.windowID = window_id();
        event.motion.state = step.buttons;
        event.motion.x = step.x;
        event.motion.y = step.y;
        // Relative motion is measured from the last scripted pointer position, which button steps
        // also move.
        event.motion.xrel = step.x - s.pointer_x;
        event.motion.yrel = step.y - s.pointer_y;
        s.pointer_x = step.x;
        s.pointer_y = step.y;
        push(event);
        break;
    case ScriptAction::button_down:
    case ScriptAction::button_up:
        event.button.type =
            step.action == ScriptAction::button_down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.windowID = window_id();
        event.button.button = static_cast<uint8_t>(step.buttons);
        event.button.state = step.action == ScriptAction::button_down ? SDL_PRESSED : SDL_RELEASED;
        event.button.clicks = 1;
        event.button.x = step.x;
        event.button.y = step.y;
        s.pointer_x = step.x;
        s.pointer_y = step.y;
        push(event);
        break;
    case ScriptAction::wheel:
        event.wheel.type = SDL_MOUSEWHEEL;
        event.wheel.windowID = window_id();
        event.wheel.y = step.y;
        event.wheel.preciseY = static_cast<float>(step.y);
        event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        // The wheel reports where the scripted pointer last was.
        event.wheel.mouseX = s.pointer_x;
        event.wheel.mouseY = s.pointer_y;
        push(event);
        break;
    case ScriptAction::key_down:
        push_key(step, true);
        break;
    case ScriptAction::key_up:
        push_key(step, false);
        break;
    case ScriptAction::key_press:
        // A press is a key down followed at once by its key up, both pushed in the same frame.
        push_key(step, true);
        push_key(step, false);
        break;
    case ScriptAction::text:
        push_text(step.text);
        break;
    case ScriptAction::resize:
        // The window itself reports the new size, as it does for a player's drag.
        if (game_window.window)
            SDL_SetWindowSize(game_window.window, step.x, step.y);
        break;
    // The close event goes through poll_event like a player's, and poll_event ends the game there.
    case ScriptAction::close:
        event.window.type = SDL_WINDOWEVENT;
        event.window.event = SDL_WINDOWEVENT_CLOSE;
        event.window.windowID = window_id();
        push(event);
        break;
    case ScriptAction::focus:
        event.window.type = SDL_WINDOWEVENT;
        event.window.event = step.x ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
        event.window.windowID = window_id();
        push(event);
        break;
    // start_input_script keeps screenshots in their own list, so they never reach this switch.
    case ScriptAction::screenshot:
        break;
    }
}

void push_due_events() {
    InputScriptState& s = input_script;
    // Events are sorted by frame, so the loop stops at the first one still ahead; every step that
    // is due, including any from earlier frames, is pushed in order.
    while (s.next_event < s.events.size() && s.events[s.next_event].frame <= s.frame)
        perform(s.events[s.next_event++]);
}

} // namespace

std::vector<ScriptStep> parse_input_script(std::istream& in, const std::string& name) {
    std::vector<ScriptStep> steps;
    std::string line;
    int number = 0;
    while (read_script_line(*in.rdbuf(), line)) {
        // Every line is counted, blank and comment lines too, so error numbers match the file.
        ++number;
        try {
            if (line.size() > longest_script_line)
                throw LineError{format_string("longer than %zu bytes", longest_script_line)};
            // A line of only spaces, tabs and carriage returns, or one whose first other character
            // is #, is skipped.
            size_t first = line.find_first_not_of(" \t\r");
            if (first == std::string::npos || line[first] == '#')
                continue;
            ScriptStep step = parse_step(line);
            step.line = number;
            steps.push_back(std::move(step));
        } catch (const LineError& e) {
            throw std::runtime_error(format_string("input script %s line %d: %s", name.c_str(),
                                                   number, e.reason.c_str()));
        }
    }
    // The sort is stable, so steps of the same frame keep the order of the file.
    std::stable_sort(steps.begin(), steps.end(),
                     [](const ScriptStep& a, const ScriptStep& b) { return a.frame < b.frame; });
    return steps;
}

std::vector<ScriptStep> parse_input_script(const std::string& text, const std::string& name) {
    std::istringstream in(text);
    return parse_input_script(in, name);
}

void start_input_script(const std::string& path) {
    // Binary mode passes carriage returns through to the parser, which strips or skips them.
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("Unable to load input script " + path);
    std::vector<ScriptStep> steps = parse_input_script(file, path);

    InputScriptState state;
    // Marked as read so that start_input_script_from_environment does not start a second script
    // over this one.
    state.environment_read = true;
    for (ScriptStep& step : steps)
        (step.action == ScriptAction::screenshot ? state.screenshots : state.events)
            .push_back(std::move(step));
    // The whole state is replaced, so nothing of an earlier script remains.
    input_script = std::move(state);
    std::printf("input script: %s\n", path.c_str());
    // Steps that are already due are pushed at once, before any advance.
    push_due_events();
}

void start_input_script_from_environment() {
    // KARVELON_SCRIPT is looked at only once; an unset or empty variable starts nothing.
    if (input_script.environment_read)
        return;
    input_script.environment_read = true;
    const char* path = std::getenv("KARVELON_SCRIPT");
    if (path && *path)
        start_input_script(path);
}

void take_script_screenshots() {
    InputScriptState& s = input_script;
    while (s.next_screenshot < s.screenshots.size() &&
           s.screenshots[s.next_screenshot].frame <= s.frame) {
        const ScriptStep& step = s.screenshots[s.next_screenshot++];
        // Several screenshots due on one frame are each saved, in file order.
        save_screenshot(step.text);
        std::printf("screenshot: %s\n", step.text.c_str());
    }
}

void advance_input_script() {
    // The counter rises before the push, so the steps of the new frame are pushed during this
    // call.
    ++input_script.frame;
    push_due_events();
}
