/*
 * Measures frame time per screen clock, or returns a fixed step read once from the environment,
 * and derives animation time from the input script's frame counter under that step.
 */
#include "platform/frame_clock.h"

#include "platform/input_script.h"
#include "platform/run_environment.h"

#include <SDL.h>

FrameClockState frame_clock_state;

constexpr double max_frame_seconds = 0.2;

static void read_fixed_step() {
    if (!frame_clock_state.environment_read) {
        frame_clock_state.fixed_step = fixed_frame_step();
        frame_clock_state.environment_read = true;
    }
}

float frame_seconds(FrameClock& clock) {
    read_fixed_step();
    // On a clock's first call ticks is 0, so elapsed is the whole time since start and is cut to
    // 0.2.
    uint32_t now = SDL_GetTicks();
    // Unsigned: the difference stays right when the ticks wrap after 49.7 days.
    uint32_t elapsed = now - clock.ticks;
    clock.ticks = now;
    if (frame_clock_state.fixed_step >= 0)
        return frame_clock_state.fixed_step;
    double seconds = elapsed * 0.001;
    if (seconds > max_frame_seconds)
        return static_cast<float>(max_frame_seconds);
    if (seconds < 0)
        return 0;
    return static_cast<float>(seconds);
}

uint32_t animation_ticks() {
    read_fixed_step();
    if (frame_clock_state.fixed_step < 0)
        return SDL_GetTicks();
    // The frame counter of present_frame; the product wraps like SDL's ticks do.
    const double ms = double(input_script.frame) * double(frame_clock_state.fixed_step) * 1000.0;
    return static_cast<uint32_t>(static_cast<uint64_t>(ms + 0.5));
}
