/*
 * Drains SDL's queue, handling quit, window close and size changes itself and returning the first
 * other event to the caller.
 */
#include "platform/event_pump.h"

#include "platform/window.h"

#include <SDL.h>

bool poll_event(SDL_Event& event) {
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT)
            quit_game();
        if (event.type == SDL_WINDOWEVENT) {
            switch (event.window.event) {
            case SDL_WINDOWEVENT_CLOSE:
                quit_game();
            // The loop goes on after a size change, so the caller only sees events it has to
            // handle.
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                window_resized(event.window.data1, event.window.data2);
                continue;
            case SDL_WINDOWEVENT_RESIZED:
                // Always followed by SIZE_CHANGED, which does the work.
                continue;
            default:
                break;
            }
        }
        return true;
    }
    return false;
}
