#include "platform/frame_clock.h"

#include "platform/run_environment.h"

#include <SDL.h>

FrameClockState frame_clock_state;

constexpr double max_frame_seconds = 0.2;

float frame_seconds(FrameClock& clock) {
    if (!frame_clock_state.environment_read) {
        frame_clock_state.fixed_step = fixed_frame_step();
        frame_clock_state.environment_read = true;
    }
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
