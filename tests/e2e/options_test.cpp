#include "game_run.h"
#include "support/files.h"

#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

// On a 1024 x 768 window the menu's Settings button, the settings' sliders (the effects
// volume's row at y 602, the music's at 652, each track from x 492 to 612).
const char* click_settings = "down left 866 668";
constexpr int track_x = 492, track_w = 120, effects_y = 618, music_y = 668;

std::string at(int frame, const std::string& step) {
    return std::to_string(frame) + " " + step + "\n";
}
std::string press(int frame, int x, int y) {
    return at(frame, "down left " + std::to_string(x) + " " + std::to_string(y)) +
           at(frame + 1, "up left " + std::to_string(x) + " " + std::to_string(y));
}

// A press on a slider sets its volume to the nearest ten; a drag follows the pointer; the
// lines are saved, and the next run starts from them.
TEST(Options, VolumeSlidersSetTheSavedLines) {
    GameRun game;
    ChildResult run = game.run(
        at(2, click_settings) + press(4, track_x + track_w / 2, effects_y) +
        at(6, "down left " + std::to_string(track_x + 100) + " " + std::to_string(music_y)) +
        at(7, "motion 400 668 left") + // past the left end: 0
        at(8, "motion 531 618 left") + // on the other row: 30
        at(9, "up left 531 618") + at(10, "motion 612 668") + at(12, "close"));
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(game.saved_setting("effects_volume"), "50");
    EXPECT_EQ(game.saved_setting("music_volume"), "30");
    // The effect that the effects slider plays as it moves.
    EXPECT_NE(run.out.find("loading coin.ogg"), std::string::npos);

    run = game.run(at(3, "close"));
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(game.saved_setting("effects_volume"), "50");
    EXPECT_EQ(game.saved_setting("music_volume"), "30");
}

// The root mean square of the first half second of sound after the silence at the start.
double loudness(const std::string& path) {
    const std::string bytes = read_file(path);
    const auto* samples = reinterpret_cast<const int16_t*>(bytes.data());
    const size_t count = bytes.size() / 2;
    size_t first = 0;
    while (first < count && samples[first] == 0)
        ++first;
    const size_t window = 44100; // stereo samples: half a second
    EXPECT_GE(count - first, window) << path << " holds too little sound";
    double sum = 0;
    size_t n = 0;
    for (size_t i = first; i < count && i < first + window; ++i, ++n)
        sum += double(samples[i]) * samples[i];
    return n ? std::sqrt(sum / double(n)) : 0;
}

// The real audio output (the disk driver) of the menu's music is half as loud at a music
// volume of 50 % as at 100 %, and silent with the music switched off whatever its volume.
TEST(Options, TheMusicVolumeSetsTheLoudnessOfTheOutput) {
    struct Case {
        const char* settings;
        double loudness = 0;
    };
    Case cases[] = {
        {"music_volume 100\n"}, {"music_volume 50\n"}, {"music no\nmusic_volume 100\n"}};
    for (Case& c : cases) {
        GameRun game;
        game.audio_file = game.file("sound.raw");
        game.write_settings(c.settings);
        ChildResult run = game.run(at(150, "close"));
        ASSERT_EQ(run.exit_status, 0) << run.err;
        if (std::string(c.settings).rfind("music no", 0) == 0) {
            const std::string bytes = read_file(game.audio_file);
            EXPECT_EQ(bytes.find_first_not_of('\0'), std::string::npos);
            continue;
        }
        c.loudness = loudness(game.audio_file);
    }
    ASSERT_GT(cases[0].loudness, 500);
    EXPECT_NEAR(cases[1].loudness / cases[0].loudness, 0.5, 0.02);
}

// F11 and Alt+Enter switch full screen on and off on any screen, and the last choice is
// saved; -window still wins at the next start, without changing the saved choice.
TEST(Options, F11AndAltEnterSwitchFullScreenAndTheChoiceIsSaved) {
    GameRun game;
    ChildResult run = game.run(at(2, "key F11") + at(4, "down left 866 548") + // Help
                               at(6, "key F11") + at(8, "keydown Left Alt") + at(9, "key Return") +
                               at(10, "keyup Left Alt") + at(12, "close"));
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(
        lines_starting(run.out, "full screen: "),
        (std::vector<std::string>{"full screen: yes", "full screen: no", "full screen: yes"}));
    EXPECT_EQ(game.saved_setting("fullscreen"), "yes");
    // The next run: -window wins, and the saved choice stays.
    run = game.run(at(2, "screenshot " + game.file("window.png")) + at(3, "close"));
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_TRUE(lines_starting(run.out, "full screen: ").empty());
    EXPECT_EQ(game.saved_setting("fullscreen"), "yes");
}

// F12 saves the frame as a PNG named by the time in the pictures folder, and says where;
// the note is not in the picture. A folder that cannot be made gives a note and a warning
// and the game goes on.
TEST(Options, F12SavesTheFrameInThePicturesFolder) {
    GameRun game;
    game.more_env = {{"XDG_PICTURES_DIR", game.file("pictures")}};
    ChildResult run = game.run(at(1, "screenshot " + game.file("frame.png")) + at(3, "key F12") +
                               at(4, "screenshot " + game.file("with_note.png")) + at(6, "close"));
    ASSERT_EQ(run.exit_status, 0) << run.err;
    std::vector<std::filesystem::path> shots;
    for (const auto& entry : std::filesystem::directory_iterator(game.file("pictures/Karvelon")))
        shots.push_back(entry.path());
    ASSERT_EQ(shots.size(), 1u);
    const std::string name = shots[0].filename().string();
    EXPECT_EQ(name.size(), std::string("karvelon-20261216-235457.png").size()) << name;
    EXPECT_EQ(name.rfind("karvelon-20", 0), 0u) << name;
    const Picture shot = read_png(shots[0].string());
    const Picture frame = read_png(game.file("frame.png"));
    const Picture with_note = read_png(game.file("with_note.png"));
    EXPECT_EQ(shot.width, 1024);
    // The lathe turns between frames; the note at the top is only on the screen.
    EXPECT_GT(differing_pixels(with_note, shot, {200, 10, 624, 28}), 500);
    EXPECT_LT(differing_pixels(frame, shot, {200, 10, 624, 28}), 200);

    // A file where the folder should be.
    GameRun blocked;
    write_file(blocked.file("pictures"), "not a folder");
    blocked.more_env = {{"XDG_PICTURES_DIR", blocked.file("pictures")}};
    run = blocked.run(at(3, "key F12") + at(4, "screenshot " + blocked.file("note.png")) +
                      at(8, "close"));
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_NE(run.err.find("WARNING: Screenshot not saved: "), std::string::npos) << run.err;
    EXPECT_GT(count_pixels(read_png(blocked.file("note.png")), {200, 10, 624, 28}, white_pixel),
              100);
}

// --size sets the window for one run and is not remembered; a resize is, and the next
// run opens at it.
TEST(Options, SizeSetsTheWindowForOneRunAndAResizeIsRemembered) {
    GameRun game;
    game.args = {"-window", "--size", "800x600"};
    ChildResult run = game.run(at(1, "screenshot " + game.file("given.png")) + at(2, "close"));
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(read_png(game.file("given.png")).width, 800);
    EXPECT_EQ(game.saved_setting("window_width"), "1024");

    game.args = {"-window"};
    run = game.run(at(1, "resize 700 500") + at(4, "close"));
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(game.saved_setting("window_width"), "700");
    EXPECT_EQ(game.saved_setting("window_height"), "500");
    run = game.run(at(1, "screenshot " + game.file("remembered.png")) + at(2, "close"));
    ASSERT_EQ(run.exit_status, 0) << run.err;
    const Picture remembered = read_png(game.file("remembered.png"));
    EXPECT_EQ(remembered.width, 700);
    EXPECT_EQ(remembered.height, 500);

    game.args = {"-window", "--size", "80x60"};
    run = game.run(at(1, "close"));
    EXPECT_NE(run.err.find("WARNING: --size wants"), std::string::npos) << run.err;
}

} // namespace
