#include "audio/game_sounds.h"
#include "audio/mixer.h"
#include "platform/window.h"
#include "resources/settings.h"
#include "screens/highscore_screen.h"
#include "screens/main_menu.h"
#include "screens/mission_screen.h"
#include "screens/piece_row.h"
#include "screens/results_screen.h"
#include "screens/settings_screen.h"
#include "screens_fixture.h"
#include "turning/progress.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

using ScreenStateTest = ScreensTest;

// Each visit of the menu starts on the buttons with nothing chosen; Start ends it, and the
// texts take only the back button.
TEST_F(ScreenStateTest, TheMainMenuStartsEachVisitOnItsButtons) {
    main_menu_state.help_open = main_menu_state.credits_open = main_menu_state.start_chosen = true;
    enter_main_menu();
    EXPECT_FALSE(main_menu_state.help_open);
    EXPECT_FALSE(main_menu_state.credits_open);
    EXPECT_FALSE(main_menu_loop.done());

    main_menu_loop.event(left_press(800, 540)); // Help
    EXPECT_TRUE(main_menu_state.help_open);
    main_menu_loop.event(left_press(800, 500)); // where Start was: nothing
    EXPECT_FALSE(main_menu_loop.done());
    main_menu_loop.event(left_press(60, 740)); // back
    EXPECT_FALSE(main_menu_state.help_open);
    main_menu_loop.event(left_press(738, 500)); // on Start's edge
    EXPECT_FALSE(main_menu_loop.done());
    main_menu_loop.event(left_press(739, 500));
    EXPECT_TRUE(main_menu_loop.done());
}

// The settings screen renders a label per row on entry and is not done until the player
// goes back; a click on the row flips the setting.
TEST_F(ScreenStateTest, TheSettingsScreenFlipsARowAndLeavesByBackOrEscape) {
    settings_state.leaving = true;
    enter_settings_screen();
    EXPECT_FALSE(settings_loop.done());
    EXPECT_NE(settings_state.setting_labels[0].texture, no_texture);
    const bool before = *setting_table[0].value;
    settings_loop.event(left_press(500, 368));
    EXPECT_EQ(*setting_table[0].value, !before);
    settings_loop.event(left_press(500, 368));
    EXPECT_EQ(*setting_table[0].value, before);
    EXPECT_FALSE(settings_loop.done());
    settings_loop.event(key_press(SDLK_ESCAPE));
    EXPECT_TRUE(settings_loop.done());
    enter_settings_screen();
    settings_loop.event(left_press(60, 740));
    EXPECT_TRUE(settings_loop.done());
}

// The briefing renders the level's text and its piece row; continue, Escape and q end it.
TEST_F(ScreenStateTest, TheBriefingTakesTheLevelAndContinuesThreeWays) {
    for (const SDL_Event& way : {left_press(900, 740), key_press(SDLK_ESCAPE), key_press(SDLK_q)}) {
        enter_mission_screen();
        EXPECT_FALSE(mission_loop.done());
        EXPECT_NE(mission_state.briefing.texture, no_texture);
        EXPECT_EQ(piece_row.piece_count, 3);
        mission_loop.event(left_press(854, 740)); // on the continue button's edge
        EXPECT_FALSE(mission_loop.done());
        mission_loop.event(way);
        EXPECT_TRUE(mission_loop.done());
    }
}

// The results start with the overlay 74 pixels out and the level's tally; a total of 3/4
// of the maximum cheers, one point less does not; the minimum score passes.
TEST_F(ScreenStateTest, TheResultsTallyTheLevelOnEntry) {
    struct Case {
        int32_t scores[3];
        bool passed, cheer;
    };
    const Case cases[] = {
        {{1000, 1000, 1000}, true, true},
        {{1000, 1000, 999}, true, false},
        {{1000, 0, 0}, true, false},
        {{999, 0, 0}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scores[2]);
        mixer = MixerState{};
        results_state.continued = true;
        results_state.results_slide = Spring{};
        for (int i = 0; i < 3; ++i)
            progress.piece_scores[i] = c.scores[i];
        enter_results_screen();
        EXPECT_FALSE(results_loop.done());
        EXPECT_EQ(results_state.results_slide.value, 74);
        EXPECT_EQ(results_state.results_slide.target, 0);
        EXPECT_EQ(results_state.level_total, c.scores[0] + c.scores[1] + c.scores[2]);
        EXPECT_EQ(results_state.passed, c.passed);
        EXPECT_EQ(mixer.playing_sounds.size(), c.cheer ? 1u : 0u);
    }
    // The overlay slides in within a second of frames.
    for (int frame = 0; frame < 20; ++frame)
        results_loop.update(0.05f);
    EXPECT_LT(results_state.results_slide.value, 1.0f);
}

// With no server to reach, the list shows "?" entries with score 0 and the reason; any
// positive money then qualifies for the name entry, which takes text until it ends.
TEST_F(ScreenStateTest, TheHighScoresStartFreshAndAFailedFetchSaysWhy) {
    highscore_state.leaving = true;
    highscore_state.scores[4] = 77;
    progress.money = 0;
    enter_highscore_screen();
    EXPECT_FALSE(highscore_loop.done());
    EXPECT_FALSE(highscore_state.entering_name);
    EXPECT_EQ(highscore_state.scores[4], 0);
    EXPECT_GT(highscore_state.status.width, 1) << "no reason shown";
    leave_highscore_screen();

    progress.money = 1;
    enter_highscore_screen();
    EXPECT_TRUE(highscore_state.entering_name);
    EXPECT_TRUE(SDL_IsTextInputActive());
    highscore_loop.event(key_press(SDLK_ESCAPE)); // closes the entry only
    EXPECT_FALSE(highscore_state.entering_name);
    EXPECT_FALSE(SDL_IsTextInputActive());
    EXPECT_FALSE(highscore_loop.done());
    highscore_loop.event(key_press(SDLK_ESCAPE));
    EXPECT_TRUE(highscore_loop.done());
    EXPECT_EQ(progress.money, 1);
}

// The screen loop hands over every pending event but key repeats, advances by the
// screen's own clock, and draws and shows the frame in which the screen becomes done.
struct LoopProbe {
    int events = 0, repeats = 0, frames_drawn = 0;
    float time = 0;
    int done_after = 3;
};
LoopProbe probe;

TEST_F(ScreenStateTest, TheScreenLoopRunsFramesUntilTheScreenIsDone) {
    probe = LoopProbe{};
    FrameClock clock;
    const Screen counting{
        [](const SDL_Event& e) {
            probe.events += e.type == SDL_KEYDOWN;
            probe.repeats += e.type == SDL_KEYDOWN && e.key.repeat != 0;
        },
        [](float dt) { probe.time += dt; },
        [] { ++probe.frames_drawn; },
        [] { return probe.frames_drawn >= probe.done_after; },
        &clock,
    };
    SDL_Event key = key_press(SDLK_a);
    SDL_PushEvent(&key);
    key.key.repeat = 1;
    SDL_PushEvent(&key);
    SDL_PushEvent(&key);
    run_screen(counting);
    EXPECT_EQ(probe.frames_drawn, 3);
    EXPECT_EQ(probe.events, 1);
    EXPECT_EQ(probe.repeats, 0);
    EXPECT_FLOAT_EQ(probe.time, 3 * 0.05f);

    // A screen without a clock advances by nothing; one already done still shows a frame.
    probe = LoopProbe{};
    probe.done_after = 0;
    run_screen(Screen{[](const SDL_Event&) {}, [](float dt) { probe.time += dt + 1; },
                      [] { ++probe.frames_drawn; }, [] { return true; }, nullptr});
    EXPECT_EQ(probe.frames_drawn, 1);
    EXPECT_FLOAT_EQ(probe.time, 1);
}

} // namespace
