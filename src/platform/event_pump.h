#pragma once

union SDL_Event;

// The next pending event that the caller has to handle: true with the event, false when
// none is pending. Closing the window saves the settings and ends the program with status
// 0, from inside whatever screen is polling; resizing updates the screen size and the
// viewport. Neither reaches the caller.
bool poll_event(SDL_Event& event);
