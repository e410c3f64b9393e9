#include "app/pause.h"
#include "app/play_input.h"
#include "app/play_loop.h"
#include "audio/mixer.h"
#include "base/matrix.h"
#include "platform/window.h"
#include "replay/replay_format.h"
#include "turning/live_game.h"
#include "turning/play_frame.h"
#include "turning/play_update.h"
#include "turning/progress.h"
#include "turning/targets.h"
#include "turning/wood.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {

// What the player's hands do, by the time they do it: the same at every frame rate.
struct Hand {
    double at; // seconds into the level, a multiple of half a second
    enum { motion, press, release, space } what;
    float axis_x = 0; // the point of the axis the pointer is over
};

// The window point over the axis point (x, 0, 0) in the view the game maps the pointer
// through now.
void point_over_axis(float x, int& wx, int& wy) {
    const LatheView& view = game.controls.lathe_view;
    const mat4 m = multiply(view.projection_matrix, view.modelview_matrix);
    float clip[4];
    for (int r = 0; r < 4; ++r)
        clip[r] = m[0 * 4 + r] * x + m[3 * 4 + r];
    wx = static_cast<int>(std::lround((clip[0] / clip[3] + 1) / 2 * float(view.width)));
    wy = static_cast<int>(std::lround(float(view.height) * (1 - (clip[1] / clip[3] + 1) / 2)));
}

void hand_event(const Hand& hand) {
    SDL_Event e{};
    int x = 0, y = 0;
    point_over_axis(hand.axis_x, x, y);
    switch (hand.what) {
    case Hand::motion:
        e.motion.type = SDL_MOUSEMOTION;
        e.motion.x = x, e.motion.y = y;
        break;
    case Hand::press:
    case Hand::release:
        e.button.type = hand.what == Hand::press ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x, e.button.y = y;
        break;
    case Hand::space:
        e.key.type = SDL_KEYDOWN;
        e.key.keysym.sym = SDLK_SPACE;
        break;
    }
    play_loop.event(e);
}

// A piece of level 1 turned: the motor, a cut along the deepest part of the target, the
// motor off, the piece paid.
std::vector<Hand> cut_one_piece() {
    float target[slice_count];
    build_target_profile(level_table[0].pieces[0], target);
    const int32_t deepest =
        static_cast<int32_t>(std::min_element(target, target + slice_count) - target);
    const float x = slice_length * float(deepest) + piece_left_x;
    std::vector<Hand> hands = {
        {0.5, Hand::motion, x}, {3, Hand::space}, {4.5, Hand::motion, x}, {4.5, Hand::press, x}};
    for (int k = 1; k <= 6; ++k)
        hands.push_back({4.5 + 0.5 * k, Hand::motion, x + (k % 2 ? 0.5f : -0.5f)});
    hands.push_back({8, Hand::release, x});
    hands.push_back({9, Hand::space});
    return hands;
}

struct Outcome {
    int32_t money = 0;
    uint64_t state_hash = 0;
    int32_t piece = 0;
    float deepest_cut = 0;      // into the first piece, profile units
    std::vector<uint8_t> steps; // every step recorded, coded as the replay codes them
    uint32_t step_count = 0;
};

Outcome coded;
StepInput previous_coded;
void code_step(const StepInput& step) {
    encode_step(coded.steps, step, previous_coded);
    ++coded.step_count;
}

// Plays the hands for `seconds` at frames of the given lengths, repeated; the events due
// are handed in as a frame begins, as SDL hands a frame's events to the game.
Outcome play_at(const std::vector<double>& frame_pattern, double seconds) {
    game = SimulationState{};
    mixer = MixerState{};
    play_input = PlayInputState{};
    pause_state = PauseState{};
    screen_width = 1024;
    screen_height = 768;
    coded = Outcome{};
    previous_coded = StepInput{};
    play_input.step_played = code_step;
    begin_game(game, 5);
    begin_level(game);
    clear_step_input(live_step);
    live_step.hands = game.controls.hands;
    reset_step_clock();

    const std::vector<Hand> hands = cut_one_piece();
    size_t next = 0;
    double now = 0;
    for (size_t frame = 0; now < seconds - 1e-9; ++frame) {
        while (next < hands.size() && hands[next].at <= now + 1e-7)
            hand_event(hands[next++]);
        const double dt = frame_pattern[frame % frame_pattern.size()];
        play_loop.update(static_cast<float>(dt));
        now += dt;
    }
    Outcome out = coded;
    out.money = game.progress.money;
    out.state_hash = score_state_hash(game);
    out.piece = game.play.piece_index;
    const float* first = game.left_pieces.profiles[0];
    out.deepest_cut =
        level_table[0].pieces[0].start_radius - *std::min_element(first, first + slice_count);
    game = SimulationState{};
    mixer = MixerState{};
    play_input = PlayInputState{};
    return out;
}

// The same hands at 30, 60, 144 and 1000 frames a second, and at 60 with 23 frames of
// 10 microseconds squeezed in after every frame (which once earned a game 8 % more money),
// make the very same steps: the same money, the same wood, the same record to the byte.
TEST(FixedSteps, TheSameHandsMakeTheSameGameAtEveryFrameRate) {
    const double seconds = 16;
    const Outcome at_60 = play_at({1.0 / 60}, seconds);
    EXPECT_EQ(at_60.piece, 1) << "the piece was paid";
    EXPECT_GT(at_60.deepest_cut, 0.1f) << "the piece was cut";
    EXPECT_NEAR(double(at_60.step_count), seconds * steps_per_second, 1);

    std::vector<double> squeezed = {1.0 / 60 - 23 * 1e-5};
    squeezed.insert(squeezed.end(), 23, 1e-5);
    struct Case {
        const char* what;
        std::vector<double> frames;
    };
    const Case cases[] = {
        {"30 a second", {1.0 / 30}},
        {"144 a second", {1.0 / 144}},
        {"1000 a second", {1.0 / 1000}},
        {"60 a second with 23 tiny frames after each", squeezed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome o = play_at(c.frames, seconds);
        EXPECT_EQ(o.money, at_60.money);
        EXPECT_EQ(o.deepest_cut, at_60.deepest_cut);
        EXPECT_EQ(o.state_hash, at_60.state_hash);
        EXPECT_EQ(o.step_count, at_60.step_count);
        EXPECT_TRUE(o.steps == at_60.steps);
    }
}

// A frame that stood still for seconds (a stalled machine) hands the simulation at most a
// fifth of a second, and the part of a step that a frame leaves over waits for the next.
TEST(FixedSteps, AFrameHandsOnAtMostAFifthOfASecondAndCarriesTheRest) {
    const Outcome stalled = play_at({5.0}, 5.0);
    EXPECT_EQ(stalled.step_count, uint32_t(max_frame_seconds * steps_per_second));
    const Outcome small = play_at({0.003}, 0.03);
    EXPECT_EQ(small.step_count, 6u); // 10 frames of 3 ms: 30 ms, six steps of 5 ms
}

} // namespace
