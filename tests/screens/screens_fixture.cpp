/*
 * Resets every screen's shared state around each test and builds synthetic SDL events for the
 * tests to feed to screen loops. SetUp runs the scene fixture's reset first, then sets the
 * environment and the screens' globals. TearDown undoes what a test may have changed before the
 * scene fixture's own teardown.
 */
#include "screens_fixture.h"

#include "audio/game_sounds.h"
#include "audio/mixer.h"
#include "platform/frame_clock.h"
#include "platform/window.h"
#include "screens/decoration_random.h"
#include "screens/highscore_screen.h"
#include "screens/main_menu.h"
#include "screens/mission_screen.h"
#include "screens/piece_row.h"
#include "screens/results_screen.h"
#include "screens/settings_screen.h"
#include "screens/shop_screen.h"
#include "support/temp_dir.h"

#include <cstdlib>

void ScreensTest::SetUp() {
    SceneTest::SetUp(); // the game's simulation fresh
    live_step = StepInput{};
    // The final 1 makes setenv overwrite any value already in the environment.
    setenv("KARVELON_HIGHSCORE_SERVER", "127.0.0.1:1", 1);
    // What the screens keep for the player (the records database) stays in the test's own
    // folder, removed when the tests end.
    static TempDir data_home;
    setenv("XDG_DATA_HOME", data_home.path().c_str(), 1);
    resize_screen(1024, 768);
    frame_clock_state = FrameClockState{true, 0.05f};
    sound_hooks = SoundHooks{};
    main_menu_state = MainMenuState{};
    settings_state = SettingsScreenState{};
    mission_state = MissionScreenState{};
    results_state = ResultsScreenState{};
    piece_row = PieceRowState{};
    shop = ShopState{};
    highscore_state = HighscoreScreenState{};
    decoration_random = DecorationRandom{};
    // Drops events left queued by earlier tests so they cannot reach this test's run_screen.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

void ScreensTest::TearDown() {
    // Tests resize the screen, so the default size is put back for the next one.
    resize_screen(1024, 768);
    frame_clock_state = FrameClockState{};
    // The high-score name entry can leave SDL text input active.
    SDL_StopTextInput();
    SceneTest::TearDown();
}

SDL_Event ScreensTest::left_press(int x, int y) {
    // Value-initialised, so fields not set below, such as key.repeat, are zero.
    SDL_Event e{};
    e.button.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// `buttons` is the held-button mask; the default 0 means none held.
SDL_Event ScreensTest::motion(int x, int y, uint32_t buttons) {
    SDL_Event e{};
    e.motion.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.state = buttons;
    return e;
}

SDL_Event ScreensTest::key_press(SDL_Keycode key) {
    SDL_Event e{};
    e.key.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = key;
    return e;
}
