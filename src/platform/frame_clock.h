#pragma once

#include <cstdint>

// One screen loop's clock: the SDL tick stamp (milliseconds) of its previous frame, 0
// until first used. Each screen keeps its own as a function-local static.
struct FrameClock {
    uint32_t ticks = 0;
};

// Seconds since the previous call with the same clock, at most 0.2 and at least 0: a
// stall (another screen, a slow load) never counts as more than 0.2 s of play. When the
// environment sets KARVELON_FIXED_DT, every clock returns that step instead.
float frame_seconds(FrameClock& clock);

// Milliseconds since start for animations that run by the clock rather than by a screen's
// frame steps (the menu's turning lathe): SDL's ticks, or under KARVELON_FIXED_DT the
// frames shown so far times the step, so that screenshots of those screens repeat.
uint32_t animation_ticks();

// The frame step fixed by KARVELON_FIXED_DT, read on first use; negative when real time
// is measured. Tests reset it by assigning a fresh FrameClockState.
struct FrameClockState {
    bool environment_read = false;
    float fixed_step = -1;
};
extern FrameClockState frame_clock_state;
