/*
 * Builds and runs one scripted game process for end-to-end tests, then reads back what it leaves.
 * GameRun::run writes the Script text into the temporary home and picks the program, optionally
 * behind a launcher. It then sets an environment that fixes video, audio, seed, frame step, data
 * paths and script, and hands everything to run_child. Script chains frame-stamped event lines.
 * click turns a Control into a press at the centre of its rectangle from control_places, so that
 * table must hold every control a test clicks.
 */
#include "game_run.h"

#include "support/files.h"

#include <sstream>
#include <stdexcept>

ChildResult GameRun::run(const std::string& script) {
    write_file(home.file("script.txt"), script);
    std::string program = KARVELON_GAME;
    std::vector<std::string> arguments = args;
    // With a launcher, its first word is the program, and the game path follows the launcher's own
    // arguments, then come the game's: launcher {"L", "-x"} runs L -x <game> args.
    if (!launcher.empty()) {
        program = launcher[0];
        arguments.assign(launcher.begin() + 1, launcher.end());
        arguments.push_back(KARVELON_GAME);
        arguments.insert(arguments.end(), args.begin(), args.end());
    }
    // The disk audio driver is chosen only when audio_file is set, and SDL_DISKAUDIOFILE then
    // names its output.
    std::vector<std::pair<std::string, std::string>> variables = {
        {"HOME", home.path()},
        {"SDL_VIDEODRIVER", "offscreen"},
        {"SDL_AUDIODRIVER", audio_file.empty() ? "dummy" : "disk"},
        {"KARVELON_DATA", data},
        {"KARVELON_FIXED_DT", frame_step},
        {"KARVELON_SEED", "1"},
        {"KARVELON_HIGHSCORE_SERVER", highscore_server},
        {"XDG_DATA_HOME", data_home},
        {"KARVELON_SCRIPT", home.file("script.txt")}};
    if (!audio_file.empty())
        variables.emplace_back("SDL_DISKAUDIOFILE", audio_file);
    // Test-specific variables go after the defaults, with environment before more_env.
    variables.insert(variables.end(), environment.begin(), environment.end());
    variables.insert(variables.end(), more_env.begin(), more_env.end());
    return run_child(program, arguments, variables, home.path(), 120);
}

std::string GameRun::saved_setting(const std::string& key) const {
    std::istringstream in(read_file(settings_file()));
    std::string line;
    // Matching the key plus a space keeps "music" from matching a line like "music_volume". The
    // first match wins, and a missing key gives an empty string, the same as an empty value.
    while (std::getline(in, line))
        if (line.compare(0, key.size() + 1, key + " ") == 0)
            return line.substr(key.size() + 1);
    return std::string();
}

void GameRun::write_settings(const std::string& text) const {
    write_file(settings_file(), text);
}

namespace {
struct ControlPlace {
    Control control;
    PixelRect rect;
};

// Where each control is on the 1024 x 768 window. The menu's seven buttons are 256 x 40,
// stacked from 280 pixels above the bottom, 286 from the right edge.
constexpr ControlPlace control_places[] = {
    {Control::menu_start, {738, 488, 256, 40}},       {Control::menu_help, {738, 528, 256, 40}},
    {Control::menu_high_scores, {738, 568, 256, 40}}, {Control::menu_records, {738, 608, 256, 40}},
    {Control::menu_settings, {738, 648, 256, 40}},    {Control::menu_credits, {738, 688, 256, 40}},
    {Control::menu_quit, {738, 728, 256, 40}},        {Control::back, {0, 694, 138, 74}},
    {Control::continue_level, {854, 694, 170, 74}},   {Control::play_motor, {0, 694, 138, 74}},
    {Control::play_shop, {886, 694, 138, 74}},        {Control::money_counter, {894, 10, 120, 32}},
};
} // namespace

PixelRect control_rect(Control control) {
    for (const ControlPlace& place : control_places)
        if (place.control == control)
            return place.rect;
    // A control missing from control_places throws instead of clicking somewhere arbitrary.
    throw std::logic_error("a control without a place in the table");
}

Script& Script::at(int frame, const std::string& event) {
    // Each event is one line, "frame event", and returning *this lets calls chain.
    text_ += std::to_string(frame) + " " + event + "\n";
    return *this;
}

Script& Script::click(int frame, Control control) {
    const PixelRect r = control_rect(control);
    // menu_start at (738, 488, 256, 40) gives "down left 866 508".
    return at(frame, "down left " + std::to_string(r.x + r.width / 2) + " " +
                         std::to_string(r.y + r.height / 2));
}

Script& Script::key(int frame, const std::string& name) {
    return at(frame, "key " + name);
}

Script& Script::screenshot(int frame, const std::string& path) {
    return at(frame, "screenshot " + path);
}

Script& Script::close(int frame) {
    return at(frame, "close");
}

// Types one key per frame starting at frame; each character is taken as a lower-case letter and
// shifted to upper case.
Script& Script::type_cheat(int frame) {
    // SDL names letter keys in upper case.
    for (int i = 0; cheat_code[i]; ++i)
        key(frame + i, std::string(1, char(cheat_code[i] - 'a' + 'A')));
    return *this;
}

Script& Script::start_game(int frame) {
    click(frame, Control::menu_start);
    // continue_level is clicked three frames after the start button.
    return click(frame + 3, Control::continue_level);
}

std::vector<std::string> lines_starting(const std::string& text, const std::string& prefix) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    // An empty prefix matches every line.
    while (std::getline(in, line))
        if (line.compare(0, prefix.size(), prefix) == 0)
            lines.push_back(line);
    return lines;
}

std::vector<std::string> music_played(const std::string& out) {
    std::vector<std::string> names;
    // 9 is the length of "playing: ".
    for (const std::string& line : lines_starting(out, "playing: "))
        names.push_back(line.substr(9));
    return names;
}

Script first_level_cut_and_failed() {
    Script script;
    // The motor starts once the piece is down, the cut once the camera has come round.
    script.start_game(2).key(25, "Space");
    script.at(39, "motion 370 384").at(40, "down left 370 384");
    // With the left button held, the drag moves 40 pixels every two frames, over frames 41 to 55,
    // from x 370 to 650 on row 384. The release at frame 58 is at that last position.
    for (int step = 0; step < 8; ++step)
        script.at(41 + 2 * step, "motion " + std::to_string(370 + 40 * step) + " 384 left");
    script.at(58, "up left 650 384").key(60, "Space");
    return script;
}
