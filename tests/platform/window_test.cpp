#include "platform/event_pump.h"
#include "platform_test_support.h"

#include <GL/gl.h>
#include <algorithm>
#include <array>

namespace {

std::array<GLint, 4> viewport() {
    std::array<GLint, 4> v{};
    glGetIntegerv(GL_VIEWPORT, v.data());
    return v;
}

TEST_F(WindowTest, WindowedStartReadsBackItsSizeAndSetsTheViewport) {
    open_window(1024, 768);
    EXPECT_EQ(screen_width, 1024);
    EXPECT_EQ(screen_height, 768);
    EXPECT_EQ(viewport(), (std::array<GLint, 4>{0, 0, 1024, 768}));
    EXPECT_FALSE(SDL_GetWindowFlags(game_window.window) & SDL_WINDOW_FULLSCREEN);
}

TEST_F(WindowTest, FullScreenStartTakesTheDesktopSize) {
    SDL_DisplayMode desktop;
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);
    screen_width = 17;
    screen_height = 9;
    create_window();
    EXPECT_EQ(screen_width, desktop.w);
    EXPECT_EQ(screen_height, desktop.h);
    EXPECT_TRUE(SDL_GetWindowFlags(game_window.window) & SDL_WINDOW_FULLSCREEN_DESKTOP);
}

TEST_F(WindowTest, ContextHasADepthBufferAndFixedFunctionGl) {
    open_window();
    int depth = 0;
    SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depth);
    EXPECT_GE(depth, 24);
    // Fixed-function calls work in this context.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(WindowTest, ResizeUpdatesScreenSizeAndViewportWithoutReachingTheCaller) {
    open_window(320, 240);
    SDL_SetWindowSize(game_window.window, 800, 600);
    // Something the caller must see, queued behind the resize.
    SDL_Event user{};
    user.type = SDL_USEREVENT;
    SDL_PushEvent(&user);

    SDL_Event event;
    std::vector<Uint32> seen;
    while (poll_event(event))
        seen.push_back(event.type == SDL_WINDOWEVENT ? 0x10000 + event.window.event : event.type);
    EXPECT_EQ(screen_width, 800);
    EXPECT_EQ(screen_height, 600);
    EXPECT_EQ(viewport(), (std::array<GLint, 4>{0, 0, 800, 600}));
    EXPECT_NE(std::find(seen.begin(), seen.end(), Uint32(SDL_USEREVENT)), seen.end());
    for (Uint32 type : seen) {
        EXPECT_NE(type, 0x10000u + SDL_WINDOWEVENT_SIZE_CHANGED);
        EXPECT_NE(type, 0x10000u + SDL_WINDOWEVENT_RESIZED);
    }
}

TEST_F(WindowTest, Begin2dMapsPixelsTopLeftDown) {
    open_window(400, 300);
    glMatrixMode(GL_MODELVIEW);
    glTranslatef(5, 5, 5);
    begin_2d();
    begin_2d(); // twice is the same as once

    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    float modelview[16], projection[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(modelview[i], i % 5 == 0 ? 1.0f : 0.0f);

    // Pixel (x, y) to normalised device coordinates through the column-major projection.
    auto ndc = [&](float x, float y) {
        return std::array<float, 2>{projection[0] * x + projection[4] * y + projection[12],
                                    projection[1] * x + projection[5] * y + projection[13]};
    };
    EXPECT_EQ(ndc(0, 0), (std::array<float, 2>{-1, 1}));     // top left
    EXPECT_EQ(ndc(400, 300), (std::array<float, 2>{1, -1})); // bottom right
}

TEST_F(WindowTest, FrameSecondsIsCappedAtAFifthOfASecond) {
    // A fresh clock counts from the start of SDL: wait until a long start has passed.
    FrameClock clock;
    while (SDL_GetTicks() < 250)
        SDL_Delay(10);
    EXPECT_FLOAT_EQ(frame_seconds(clock), 0.2f);
    clock.ticks = SDL_GetTicks() - 300; // a stall
    EXPECT_FLOAT_EQ(frame_seconds(clock), 0.2f);
}

TEST_F(WindowTest, FrameSecondsMeasuresTheTimeSinceThePreviousFrame) {
    FrameClock clock;
    const uint32_t previous = SDL_GetTicks() - 50; // 50 ms ago
    clock.ticks = previous;
    // However busy the machine, the result lies between the time passed before and after
    // the call (the latter capped at a fifth of a second).
    const uint32_t before = SDL_GetTicks();
    const float seconds = frame_seconds(clock);
    const uint32_t after = SDL_GetTicks();
    EXPECT_GE(seconds, float((before - previous) * 0.001) - 1e-6f);
    EXPECT_LE(seconds, std::min(float((after - previous) * 0.001), 0.2f) + 1e-6f);
    // The clock now holds the stamp of this frame.
    EXPECT_GE(clock.ticks, before);
    EXPECT_LE(clock.ticks, after);
}

TEST_F(WindowTest, FrameSecondsSurvivesTheTickCounterWrapping) {
    FrameClock clock;
    // Just after SDL starts this stamp lies before the counter's zero, across the wrap.
    clock.ticks = SDL_GetTicks() - 100; // 100 ms ago
    float seconds = frame_seconds(clock);
    EXPECT_GE(seconds, 0.1f);
    EXPECT_LE(seconds, 0.2f);
    // A stamp "ahead" of now is a wrap-around: a huge elapsed time, capped.
    clock.ticks = SDL_GetTicks() + 60000;
    EXPECT_FLOAT_EQ(frame_seconds(clock), 0.2f);
}

TEST_F(WindowTest, FixedStepFromTheEnvironmentIsWhatEveryClockReturns) {
    setenv("KARVELON_FIXED_DT", "0.015", 1);
    frame_clock_state = FrameClockState{};
    FrameClock a, b;
    a.ticks = SDL_GetTicks() - 1000; // a whole second of real time is ignored
    EXPECT_FLOAT_EQ(frame_seconds(a), 0.015f);
    EXPECT_FLOAT_EQ(frame_seconds(a), 0.015f);
    EXPECT_FLOAT_EQ(frame_seconds(b), 0.015f);
    unsetenv("KARVELON_FIXED_DT");
}

TEST_F(WindowTest, AnimationTicksCountShownFramesUnderAFixedStep) {
    setenv("KARVELON_FIXED_DT", "0.02", 1);
    frame_clock_state = FrameClockState{};
    open_window();
    EXPECT_EQ(animation_ticks(), 0u);
    for (int i = 0; i < 3; ++i)
        present_frame();
    EXPECT_EQ(animation_ticks(), 60u); // three frames of 20 ms, whatever the real time
    input_script.frame = 600000;
    EXPECT_EQ(animation_ticks(), 12000000u);
    unsetenv("KARVELON_FIXED_DT");

    // Without the step they are SDL's own ticks.
    frame_clock_state = FrameClockState{};
    const uint32_t before = SDL_GetTicks();
    const uint32_t ticks = animation_ticks();
    EXPECT_GE(ticks, before);
    EXPECT_LE(ticks, SDL_GetTicks());
}

TEST_F(WindowTest, UnusableFixedStepIsRefusedByName) {
    for (const char* value : {"fast", "0.5", "-0.01", "0.02s"}) {
        setenv("KARVELON_FIXED_DT", value, 1);
        frame_clock_state = FrameClockState{};
        FrameClock clock;
        try {
            frame_seconds(clock);
            ADD_FAILURE() << value << " was accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("KARVELON_FIXED_DT"), std::string::npos);
            EXPECT_NE(std::string(e.what()).find(value), std::string::npos);
        }
    }
    unsetenv("KARVELON_FIXED_DT");
}

} // namespace
