#include "game_run.h"
#include "support/files.h"

#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

// On a 1024 x 768 window the menu's Settings button, the settings' sliders (the effects
// volume's row at y 584, the music's at 634, each track from x 492 to 612).
const char* click_settings = "down left 866 668";
constexpr int track_x = 492, track_w = 120, effects_y = 600, music_y = 650;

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
    ChildResult run = game.run(at(2, click_settings) + press(4, track_x + track_w / 2, effects_y) +
                               at(6, "down left " + std::to_string(track_x + 100) + " " +
                                         std::to_string(music_y)) +
                               at(7, "motion 400 650 left") + // past the left end: 0
                               at(8, "motion 531 600 left") + // on the other row: 30
                               at(9, "up left 531 600") + at(10, "motion 612 650") + at(12, "close"));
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
    Case cases[] = {{"music_volume 100\n"}, {"music_volume 50\n"}, {"music no\nmusic_volume 100\n"}};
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

} // namespace
