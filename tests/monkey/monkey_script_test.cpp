// The monkey's scripts, read back by the game's own script reader: every line reads, the
// close comes last and once, the sizes stay in range, and a plan that may not quit never
// presses what leaves the main menu.
#include "monkey_script.h"
#include "platform/input_script.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace {

// Turns the plan into script text and parses it with the game's own reader, so a line the reader
// rejects fails the test.
std::vector<ScriptStep> read_back(const MonkeyPlan& plan) {
    return parse_input_script(monkey_script(plan), "monkey");
}

// The screenshot path holds a space, so its text has to survive the round trip unchanged.
MonkeyPlan plan_of(uint64_t seed, uint32_t frames, bool allow_quit) {
    MonkeyPlan plan;
    plan.seed = seed;
    plan.frames = frames;
    plan.allow_quit = allow_quit;
    plan.last_screenshot = "/tmp/last frame.png";
    return plan;
}

} // namespace

TEST(MonkeyScript, ReadsBackAndEndsWithOneCloseAfterTheLastScreenshot) {
    // Four frame counts, four seeds and both quit settings give 32 plans; with frames = 1, the
    // screenshot must fall on frame 0 and the close on frame 1.
    for (uint32_t frames : {1u, 2u, 50u, 3000u})
        for (uint64_t seed : {0ull, 1ull, 77ull, 0xFFFFFFFFull})
            for (bool allow_quit : {true, false}) {
                const MonkeyPlan plan = plan_of(seed, frames, allow_quit);
                SCOPED_TRACE("seed " + std::to_string(seed) + ", " + std::to_string(frames) +
                             " frames" + (allow_quit ? "" : ", no quitting"));
                std::vector<ScriptStep> steps;
                // A throw from the reader stops this plan before the checks below index into
                // steps.
                ASSERT_NO_THROW(steps = read_back(plan));
                ASSERT_GE(steps.size(), 2u);
                EXPECT_EQ(steps.back().action, ScriptAction::close);
                EXPECT_EQ(steps.back().frame, frames);
                int closes = 0;
                for (const ScriptStep& step : steps) {
                    closes += step.action == ScriptAction::close;
                    EXPECT_LE(step.frame, frames);
                    if (step.action != ScriptAction::close) {
                        // Every step but the close lands before the final frame, so the close is
                        // the last thing that happens.
                        EXPECT_LT(step.frame, frames) << "line " << step.line;
                    }
                }
                EXPECT_EQ(closes, 1);
                // The step just before the close is the screenshot, one frame earlier.
                const ScriptStep& shot = steps[steps.size() - 2];
                EXPECT_EQ(shot.action, ScriptAction::screenshot);
                EXPECT_EQ(shot.frame, frames - 1);
                EXPECT_EQ(shot.text, plan.last_screenshot);
            }
}

TEST(MonkeyScript, TheSameSeedGivesTheSameScript) {
    EXPECT_EQ(monkey_script(plan_of(5, 2000, true)), monkey_script(plan_of(5, 2000, true)));
    // A different seed must change the script, so the seed really drives the choices.
    EXPECT_NE(monkey_script(plan_of(5, 2000, true)), monkey_script(plan_of(6, 2000, true)));
}

TEST(MonkeyScript, ALongScriptTriesEverything) {
    // 40000 frames must be long enough for every event kind and every listed key to occur at least
    // once.
    const std::vector<ScriptStep> steps = read_back(plan_of(9, 40000, true));
    std::set<ScriptAction> actions;
    std::set<int32_t> keys;
    int smallest_width = 100000, largest_width = 0, smallest_height = 100000, largest_height = 0;
    for (const ScriptStep& step : steps) {
        actions.insert(step.action);
        if (step.action == ScriptAction::key_press || step.action == ScriptAction::key_down)
            keys.insert(step.key);
        if (step.action == ScriptAction::resize) {
            smallest_width = std::min(smallest_width, step.x);
            largest_width = std::max(largest_width, step.x);
            smallest_height = std::min(smallest_height, step.y);
            largest_height = std::max(largest_height, step.y);
        }
    }
    for (ScriptAction a : {ScriptAction::motion, ScriptAction::button_down, ScriptAction::button_up,
                           ScriptAction::wheel, ScriptAction::key_down, ScriptAction::key_up,
                           ScriptAction::key_press, ScriptAction::text, ScriptAction::resize})
        EXPECT_TRUE(actions.count(a)) << "no event of kind " << int(a);
    for (SDL_Keycode k : {SDLK_F1, SDLK_F2, SDLK_ESCAPE, SDLK_SPACE, SDLK_RETURN, SDLK_BACKSPACE,
                          SDLK_q, SDLK_0, SDLK_1, SDLK_5, SDLK_8, SDLK_9, SDLK_w, SDLK_LSHIFT})
        EXPECT_TRUE(keys.count(k)) << SDL_GetKeyName(k) << " is never pressed";
    // The corners of the size range are asked for, and nothing beyond them.
    EXPECT_EQ(smallest_width, monkey_min_width);
    EXPECT_EQ(largest_width, monkey_max_width);
    EXPECT_EQ(smallest_height, monkey_min_height);
    EXPECT_EQ(largest_height, monkey_max_height);
}

TEST(MonkeyScript, APlanThatMayNotQuitNeverLeavesTheMainMenu) {
    // Neither Escape nor q, and no left press on the menu's Quit button at the window size
    // of the moment: the lowest of the seven buttons, 256 x 40, 30 pixels from the right.
    for (uint64_t seed : {1ull, 2ull, 3ull}) {
        MonkeyPlan plan = plan_of(seed, 20000, false);
        // Set so the test also covers that a cheat code containing q is not typed.
        plan.cheat_code = "quack"; // a code with a q is never typed
        // Tracked through resizes, since the Quit button's position follows the window's
        // lower-right corner.
        int width = plan.start_width, height = plan.start_height;
        int left_presses = 0;
        for (const ScriptStep& step : read_back(plan)) {
            if (step.action == ScriptAction::resize) {
                width = step.x;
                height = step.y;
            }
            if (step.action == ScriptAction::key_press || step.action == ScriptAction::key_down) {
                EXPECT_NE(step.key, SDLK_ESCAPE) << "line " << step.line;
                EXPECT_NE(step.key, SDLK_q) << "line " << step.line;
            }
            if (step.action == ScriptAction::button_down && step.buttons == SDL_BUTTON_LEFT) {
                ++left_presses;
                // From the right edge, 30 + 256 = 286, so the button spans width - 286 to width -
                // 30 and the bottom 40 rows.
                const bool on_quit = step.x >= width - 286 && step.x <= width - 30 &&
                                     step.y >= height - 40 && step.y <= height;
                EXPECT_FALSE(on_quit) << "line " << step.line << " at " << step.x << "," << step.y
                                      << " of " << width << "x" << height;
            }
        }
        // Guards against passing only because the plan made almost no left presses.
        EXPECT_GT(left_presses, 100);
    }
}
