#include "app/pause.h"
#include "app/play_input.h"
#include "app/play_loop.h"
#include "audio/game_sounds.h"
#include "audio/mixer.h"
#include "base/matrix.h"
#include "platform/window.h"
#include "resources/settings.h"
#include "turning/live_game.h"
#include "turning/particles.h"
#include "turning/play_frame.h"
#include "turning/play_state.h"
#include "turning/play_update.h"
#include "turning/progress.h"
#include "turning/simulation_state.h"
#include "turning/tools.h"
#include "turning/wood.h"

#include <SDL.h>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// A level just started, with the piece mounted (lowered onto the lathe) and a window of
// 1024 x 768. No window exists: the handlers are fed events directly.
class PlayInputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        game = SimulationState{};
        mixer = MixerState{};
        play_input = PlayInputState{};
        steps_kept.clear();
        pause_state = PauseState{};
        pause_on_focus_loss = true;
        shop_visits = 0;
        screen_width = 1024;
        screen_height = 768;
        std::srand(1);
        start_new_game(game.progress);
        game.progress.current_level = &level_table[0];
        reset_level(game);
        game.play.lift = Spring{};
        clear_step_input(live_step);
        live_step.hands = game.controls.hands;
        play_input.open_shop = count_shop_visit;
    }
    void TearDown() override {
        game = SimulationState{};
        mixer = MixerState{};
    }

    static SDL_Event key(SDL_EventType type, SDL_Keycode sym, uint8_t repeat = 0) {
        SDL_Event e{};
        e.key.type = type;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat;
        e.key.keysym.sym = sym;
        return e;
    }
    // Events go the way play hands them on: pausing and leaving first, then the rest.
    static void press(SDL_Keycode sym, uint8_t repeat = 0) {
        play_loop.event(key(SDL_KEYDOWN, sym, repeat));
    }
    static void release(SDL_Keycode sym) { play_loop.event(key(SDL_KEYUP, sym)); }
    static void focus(bool gained) {
        SDL_Event e{};
        e.window.type = SDL_WINDOWEVENT;
        e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
        play_loop.event(e);
    }
    static void type(const char* letters) {
        for (const char* c = letters; *c; ++c)
            press(static_cast<SDL_Keycode>(*c));
    }
    static void button(SDL_EventType type, uint8_t which, int x, int y) {
        SDL_Event e{};
        e.button.type = type;
        e.button.button = which;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
        play_loop.event(e);
    }
    static void click(int x, int y) { button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, x, y); }
    static void motion(int x, int y, int xrel, int yrel, uint32_t state) {
        SDL_Event e{};
        e.motion.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        e.motion.xrel = xrel;
        e.motion.yrel = yrel;
        e.motion.state = state;
        play_loop.event(e);
    }
    static void wheel(int y, uint32_t direction = SDL_MOUSEWHEEL_NORMAL) {
        SDL_Event e{};
        e.wheel.type = SDL_MOUSEWHEEL;
        e.wheel.y = y;
        e.wheel.direction = direction;
        play_loop.event(e);
    }

    // The view the scene draws at level start, handed in as the last drawn frame; returns
    // the window point over the axis point (x, 0, 0).
    static void window_point_of_axis(float x, int& wx, int& wy) {
        LatheView& view = game.controls.lathe_view;
        view.width = screen_width;
        view.height = screen_height;
        view.projection_matrix =
            frustum_matrix(perspective_frustum(50, 1024.0f / 768, 0.01f, 1000));
        view.modelview_matrix = look_at_matrix(game.play.camera_eye.value, {0, 0, 0}, {0, 0, 1});
        const mat4 m = multiply(view.projection_matrix, view.modelview_matrix);
        float clip[4];
        for (int r = 0; r < 4; ++r)
            clip[r] = m[0 * 4 + r] * x + m[3 * 4 + r];
        wx = static_cast<int>((clip[0] / clip[3] + 1) / 2 * float(view.width));
        wy =
            static_cast<int>(float(view.height) - (clip[1] / clip[3] + 1) / 2 * float(view.height));
    }

    static int count_if_playing(const Sound& sound) {
        int n = 0;
        for (const PlayingSound& p : mixer.playing_sounds)
            n += p.sound == &sound;
        return n;
    }

    static int shop_visits;
    static void count_shop_visit() { ++shop_visits; }
    static std::vector<StepInput> steps_kept;
    static void keep_step(const StepInput& step) { steps_kept.push_back(step); }
};
int PlayInputTest::shop_visits = 0;
std::vector<StepInput> PlayInputTest::steps_kept;

TEST_F(PlayInputTest, WalkingKeysAreHeldUntilReleasedAndSStartsTheWalk) {
    game.play.camera_eye.value = vec3{12, -30, 17};
    press(SDLK_w);
    press(SDLK_a);
    press(SDLK_d);
    EXPECT_FALSE(game.play.walking);
    press(SDLK_s);
    EXPECT_TRUE(game.play.walking);
    EXPECT_EQ(game.play.walker_pos, (vec3{12, -30, 0}));
    EXPECT_EQ(live_step.hands.held_keys, held_w_bit | held_s_bit | held_a_bit | held_d_bit);

    // A second s while walking keeps the walker where it is.
    game.play.walker_pos = vec3{-100, 5, 0};
    release(SDLK_s);
    press(SDLK_s);
    EXPECT_EQ(game.play.walker_pos, (vec3{-100, 5, 0}));

    for (SDL_Keycode k : {SDLK_w, SDLK_s, SDLK_a, SDLK_d})
        release(k);
    EXPECT_EQ(live_step.hands.held_keys, 0);
}

// Escape and q ask before leaving and stand play still meanwhile; N, or Escape or q again,
// go on; Y leaves. Y and N do nothing when nothing is asked.
TEST_F(PlayInputTest, EscapeAndQAskAndYLeavesWhileNOrEscapeAgainGoOn) {
    struct Case {
        SDL_Keycode ask, answer;
        bool leaves;
    };
    const Case cases[] = {
        {SDLK_ESCAPE, SDLK_y, true},       {SDLK_q, SDLK_y, true},
        {SDLK_ESCAPE, SDLK_n, false},      {SDLK_q, SDLK_n, false},
        {SDLK_ESCAPE, SDLK_ESCAPE, false}, {SDLK_q, SDLK_ESCAPE, false},
        {SDLK_ESCAPE, SDLK_q, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(SDL_GetKeyName(c.ask) + std::string(" then ") + SDL_GetKeyName(c.answer));
        reset_level(game);
        reset_pause();
        press(c.ask);
        EXPECT_TRUE(pause_state.asking_to_leave);
        EXPECT_FALSE(game.controls.quit_requested);
        EXPECT_TRUE(play_paused());
        EXPECT_FALSE(game.progress.level_over);
        EXPECT_TRUE(mixer.effects_held);
        EXPECT_TRUE(mixer.music_lowered);
        press(SDLK_SPACE); // play's own keys wait
        EXPECT_FALSE(game.play.motor_on);
        press(c.answer);
        EXPECT_EQ(game.progress.level_over, c.leaves);
        EXPECT_EQ(game.controls.quit_requested, c.leaves); // the game sequence reads the answer
        if (!c.leaves) {
            EXPECT_FALSE(play_paused());
            EXPECT_FALSE(mixer.effects_held);
            EXPECT_FALSE(mixer.music_lowered);
        }
    }

    reset_level(game);
    reset_pause();
    press(SDLK_n);
    press(SDLK_y); // nothing asked
    EXPECT_FALSE(game.progress.level_over);
    EXPECT_FALSE(play_paused());
}

// P and Pause pause and go on; while paused the level does not move on a frame and play's
// keys and buttons do nothing; the question can be asked over a pause, which P does not
// end.
TEST_F(PlayInputTest, PAndPausePauseAndGoOn) {
    for (SDL_Keycode k : {SDLK_p, SDLK_PAUSE}) {
        reset_level(game);
        reset_pause();
        game.play.lift = Spring{};
        press(k);
        EXPECT_TRUE(pause_state.paused);
        const float time_left = game.progress.time_left;
        play_loop.update(0.1f);
        EXPECT_EQ(game.progress.time_left, time_left);
        press(SDLK_SPACE);
        EXPECT_FALSE(game.play.motor_on);
        press(k);
        EXPECT_FALSE(play_paused());
        play_loop.update(0.1f);
        EXPECT_LT(game.progress.time_left, time_left);
    }
    press(SDLK_p);
    press(SDLK_ESCAPE);
    press(SDLK_p); // answering comes first
    EXPECT_TRUE(pause_state.asking_to_leave);
    press(SDLK_n);
    EXPECT_TRUE(play_paused()); // still paused by P
    press(SDLK_p);
    EXPECT_FALSE(play_paused());
}

// The focus leaving the window lets go of held keys and of the cut, and pauses unless the
// setting says otherwise; the focus coming back does not go on.
TEST_F(PlayInputTest, AFocusLossLetsGoOfEverythingHeldAndPauses) {
    for (bool pauses : {true, false}) {
        SCOPED_TRACE(pauses);
        reset_level(game);
        reset_pause();
        game.play.lift = Spring{};
        pause_on_focus_loss = pauses;
        press(SDLK_w);
        press(SDLK_d);
        game.wood.cutting = true;
        focus(false);
        EXPECT_EQ(live_step.hands.held_keys, 0);
        EXPECT_FALSE(game.wood.cutting);
        EXPECT_EQ(pause_state.paused, pauses);
        focus(true);
        EXPECT_EQ(pause_state.paused, pauses);
        if (pauses)
            press(SDLK_p);
        EXPECT_FALSE(play_paused());
    }
}

// Home puts the camera back where a level starts, from a turn, a zoom, a pan or a walk.
TEST_F(PlayInputTest, HomePutsTheCameraBackWhereTheLevelStarts) {
    const HandsState fresh;
    live_step.hands.camera_yaw = 2;
    live_step.hands.camera_pitch = -1;
    live_step.hands.camera_distance = 200;
    game.play.look_x = 20;
    game.play.pan_velocity = Spring{5, 0, 0};
    press(SDLK_s); // starts a walk
    ASSERT_TRUE(game.play.walking);
    press(SDLK_HOME);
    EXPECT_EQ(live_step.hands.camera_yaw, fresh.camera_yaw);
    EXPECT_EQ(live_step.hands.camera_pitch, fresh.camera_pitch);
    EXPECT_EQ(live_step.hands.camera_distance, fresh.camera_distance);
    EXPECT_EQ(game.play.look_x, 0);
    EXPECT_EQ(game.play.pan_velocity.value, 0);
    EXPECT_FALSE(game.play.walking);
}

TEST_F(PlayInputTest, SpaceSwitchesTheMotorOnlyWhenThePieceIsMountedAndTheToolIdle) {
    press(SDLK_SPACE);
    EXPECT_TRUE(game.play.motor_on);
    EXPECT_EQ(game.play.spin.target, 1000);
    press(SDLK_SPACE);
    EXPECT_FALSE(game.play.motor_on);
    EXPECT_TRUE(game.play.motor_stopped);
    EXPECT_EQ(game.play.spin.target, 0);

    struct Blocker {
        const char* what;
        void (*set)();
    };
    const Blocker blockers[] = {
        {"piece still coming down", [] { game.play.lift.value = 0.1f; }},
        {"piece exploded", [] { game.play.piece_exploded = true; }},
        {"tool overheated", [] { game.tools.tool_overheated = true; }},
        {"tool engaged", [] { game.wood.cutting = true; }},
    };
    for (const Blocker& b : blockers) {
        SCOPED_TRACE(b.what);
        game.play.lift = Spring{};
        game.play.piece_exploded = game.tools.tool_overheated = game.wood.cutting = false;
        game.play.motor_on = false;
        b.set();
        press(SDLK_SPACE);
        EXPECT_FALSE(game.play.motor_on);
        click(60, 740); // the start/stop button is held back the same way
        EXPECT_FALSE(game.play.motor_on);
    }
}

TEST_F(PlayInputTest, DigitsAndArrowsSelectOwnedSlotsWithoutWrapping) {
    game.progress.tool_slots[3] = &tool_table[2]; // "Basic wide flat"
    press(SDLK_2);
    press(SDLK_9);
    press(SDLK_0);
    EXPECT_EQ(game.progress.selected_slot, 0);
    press(SDLK_LEFT);
    press(SDLK_UP);
    EXPECT_EQ(game.progress.selected_slot, 0);
    press(SDLK_RIGHT);
    EXPECT_EQ(game.progress.selected_slot, 3);
    press(SDLK_DOWN);
    EXPECT_EQ(game.progress.selected_slot, 3);
    press(SDLK_UP);
    EXPECT_EQ(game.progress.selected_slot, 0);
    press(SDLK_4);
    EXPECT_EQ(game.progress.selected_slot, 3);

    // Selecting the slot in hand again still takes the tool off the game.wood.
    game.wood.cutting = true;
    press(SDLK_4);
    EXPECT_FALSE(game.wood.cutting);
    press(SDLK_1);
    EXPECT_EQ(game.progress.selected_slot, 0);
}

TEST_F(PlayInputTest, TheCheatCodeUnlocksF1AndF2ForTheRestOfTheRun) {
    // Before the code the keys do nothing and count as wrong letters.
    press(SDLK_F2);
    press(SDLK_F1);
    EXPECT_EQ(game.progress.money, 0);
    EXPECT_FALSE(game.progress.level_over);
    type("vokz");
    press(SDLK_F2);
    type("u");
    press(SDLK_F2);
    EXPECT_EQ(game.progress.money, 0);
    // A wrong letter that is the code's first does not start it over.
    type("vokv");
    type("okzu");
    press(SDLK_F2);
    EXPECT_EQ(game.progress.money, 0);

    type(cheat_code);
    EXPECT_EQ(play_input.cheat_progress, 5);
    press(SDLK_F2);
    press(SDLK_F2);
    EXPECT_EQ(game.progress.money, 10000);
    type("xyz"); // later letters no longer matter
    press(SDLK_F2);
    EXPECT_EQ(game.progress.money, 15000);

    // The money holds at the top of its range instead of wrapping round.
    game.progress.money = 2147480000;
    press(SDLK_F2);
    EXPECT_EQ(game.progress.money, 2147483647);

    // F1 passes the level on the spot with the first piece at the minimum score.
    game.progress.money = 700;
    press(SDLK_F1);
    EXPECT_TRUE(game.progress.level_over);
    EXPECT_EQ(game.progress.piece_scores[0], level_table[0].min_score);
    EXPECT_EQ(game.progress.money, 700);
    EXPECT_FALSE(game.controls.quit_requested);
}

TEST_F(PlayInputTest, HeldKeysRepeatingDoNothing) {
    type(cheat_code);
    press(SDLK_SPACE);
    press(SDLK_SPACE, 1);
    press(SDLK_SPACE, 1);
    EXPECT_TRUE(game.play.motor_on);
    press(SDLK_F2);
    press(SDLK_F2, 1);
    EXPECT_EQ(game.progress.money, 5000);
    press(SDLK_ESCAPE, 1);
    EXPECT_FALSE(game.progress.level_over);

    // A repeated letter does not break the code either.
    play_input = PlayInputState{};
    press(SDLK_v);
    press(SDLK_v, 1);
    type("okzu");
    EXPECT_EQ(play_input.cheat_progress, 5);
}

TEST_F(PlayInputTest, TheWheelMovesTheCameraInTensBetweenTwentyAndThreeHundred) {
    EXPECT_EQ(live_step.hands.camera_distance, 30);
    wheel(1);
    EXPECT_EQ(live_step.hands.camera_distance, 20);
    wheel(1);
    EXPECT_EQ(live_step.hands.camera_distance, 20);
    wheel(0); // a sideways wheel
    EXPECT_EQ(live_step.hands.camera_distance, 20);
    for (int i = 0; i < 40; ++i)
        wheel(-1);
    EXPECT_EQ(live_step.hands.camera_distance, 300);
    wheel(1, SDL_MOUSEWHEEL_FLIPPED); // a flipped wheel reports down as up
    EXPECT_EQ(live_step.hands.camera_distance, 300);
    wheel(-1, SDL_MOUSEWHEEL_FLIPPED);
    EXPECT_EQ(live_step.hands.camera_distance, 290);
}

TEST_F(PlayInputTest, RightDragsTurnTheCameraAndThePitchStopsShortOfUpright) {
    const float yaw = live_step.hands.camera_yaw, pitch = live_step.hands.camera_pitch;
    motion(300, 300, 50, 40, 0); // no button: only the pointer moves
    EXPECT_EQ(live_step.hands.pointer[0], 300);
    EXPECT_EQ(live_step.hands.pointer[1], 300);
    EXPECT_EQ(live_step.hands.camera_yaw, yaw);
    EXPECT_EQ(live_step.hands.camera_pitch, pitch);

    motion(350, 340, 50, 40, SDL_BUTTON_RMASK);
    EXPECT_FLOAT_EQ(live_step.hands.camera_yaw, yaw - 0.1f);
    EXPECT_FLOAT_EQ(live_step.hands.camera_pitch, pitch + 0.08f);
    motion(350, 1340, 0, 1000, SDL_BUTTON_RMASK);
    EXPECT_EQ(live_step.hands.camera_pitch, 1.4707963f);
    motion(350, -1660, 0, -3000, SDL_BUTTON_RMASK);
    EXPECT_EQ(live_step.hands.camera_pitch, -1.4707963f);

    // In the lathe view a left drag does not turn; walking, any held button does.
    const float turned = live_step.hands.camera_yaw;
    motion(360, 0, 10, 0, SDL_BUTTON_LMASK);
    EXPECT_EQ(live_step.hands.camera_yaw, turned);
    game.play.walking = true;
    motion(370, 0, 10, 0, SDL_BUTTON_MMASK);
    EXPECT_FLOAT_EQ(live_step.hands.camera_yaw, turned - 0.02f);
    motion(380, 0, 10, 0, 0);
    EXPECT_FLOAT_EQ(live_step.hands.camera_yaw, turned - 0.02f);
}

TEST_F(PlayInputTest, LeftDragsPanTheViewUnlessTheToolIsEngaged) {
    play_input.step_played = keep_step;
    motion(100, 100, 7, 3, SDL_BUTTON_LMASK);
    ASSERT_TRUE(live_step.pan_set);
    EXPECT_EQ(live_step.pan_speed, -35);
    play_live_steps(step_seconds);
    ASSERT_EQ(steps_kept.size(), 1u);
    EXPECT_TRUE(steps_kept[0].pan_set);
    EXPECT_EQ(steps_kept[0].pan_speed, -35);
    EXPECT_LT(game.play.pan_velocity.value, -30); // set, then eased for one step
    EXPECT_EQ(game.play.pan_velocity.target, 0);
    EXPECT_FALSE(live_step.pan_set); // once: the next step does not set it again
    game.play.pan_velocity = Spring{};
    game.wood.cutting = true;
    motion(110, 100, 10, 0, SDL_BUTTON_LMASK);
    EXPECT_FALSE(live_step.pan_set);
    play_live_steps(step_seconds);
    EXPECT_EQ(game.play.pan_velocity.value, 0);
}

TEST_F(PlayInputTest, ButtonRectanglesHaveStrictEdges) {
    struct Case {
        int x, y;
        bool motor, shop;
    };
    const Case cases[] = {
        {0, 740, false, false},   {1, 740, true, false},    {137, 740, true, false},
        {138, 740, false, false}, {60, 694, false, false},  {60, 695, true, false},
        {60, 767, true, false},   {60, 768, false, false},  {886, 740, false, false},
        {887, 740, false, true},  {1023, 740, false, true}, {1024, 740, false, false},
        {900, 694, false, false}, {900, 767, false, true},  {512, 740, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        game.play.motor_on = false;
        shop_visits = 0;
        click(c.x, c.y);
        EXPECT_EQ(game.play.motor_on, c.motor);
        EXPECT_EQ(shop_visits, c.shop ? 1 : 0);
    }

    // The shop opens even while the tool is thrown off.
    game.tools.tool_overheated = true;
    shop_visits = 0;
    click(1000, 740);
    EXPECT_EQ(shop_visits, 1);
    // Only the left button presses.
    button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 1000, 740);
    button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 60, 740);
    EXPECT_EQ(shop_visits, 1);
    EXPECT_FALSE(game.play.motor_on);
}

TEST_F(PlayInputTest, APressOnTheWoodCutsOnlyWithTheMotorRunningAndAFrameDrawn) {
    toggle_motor(game);
    int x = 0, y = 0;
    window_point_of_axis(0, x, y);
    // Before the first frame there is no view to map the press with: no cut.
    game.controls.lathe_view = LatheView{};
    click(x, y);
    EXPECT_FALSE(game.wood.cutting);

    window_point_of_axis(0, x, y);
    click(x, y);
    EXPECT_TRUE(game.wood.cutting);
    // The tool goes where the press was, though the pointer never moved.
    EXPECT_EQ(live_step.hands.pointer[0], float(x));
    EXPECT_EQ(live_step.hands.pointer[1], float(y));
    EXPECT_EQ(count_if_playing(cutting_sound), 1);
    button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, x, y); // other releases are ignored
    EXPECT_TRUE(game.wood.cutting);
    button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 5, 5); // released anywhere
    EXPECT_FALSE(game.wood.cutting);
    EXPECT_EQ(count_if_playing(cutting_sound), 0);

    // Far above the axis is out of reach.
    click(x, 20);
    EXPECT_FALSE(game.wood.cutting);

    // Motor off, piece exploded or tool overheated: no cut.
    toggle_motor(game);
    click(x, y);
    EXPECT_FALSE(game.wood.cutting);
    toggle_motor(game);
    game.play.piece_exploded = true;
    click(x, y);
    EXPECT_FALSE(game.wood.cutting);
    game.play.piece_exploded = false;
    game.tools.tool_overheated = true;
    click(x, y);
    EXPECT_FALSE(game.wood.cutting);
}

// A resize while the tool is engaged ends the cut: the pointer keeps its pixel, which the
// resized view would map onto another place of the game.wood. Without a resize the cut goes on.
TEST_F(PlayInputTest, AResizeInTheMiddleOfACutEndsTheCut) {
    toggle_motor(game);
    game.play.spin = Spring{1000, 0, 1000};
    int x = 0, y = 0;
    window_point_of_axis(0, x, y);
    click(x, y);
    ASSERT_TRUE(game.wood.cutting);
    play_loop.update(0.02f);
    EXPECT_TRUE(game.wood.cutting);

    screen_width = 800;
    screen_height = 600;
    play_loop.update(0.02f);
    EXPECT_FALSE(game.wood.cutting);
    EXPECT_EQ(count_if_playing(cutting_sound), 0);
}

} // namespace
