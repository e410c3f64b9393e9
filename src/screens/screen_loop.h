#pragma once

#include "platform/frame_clock.h"

union SDL_Event;

// What a screen does each frame. Every screen, play included, is one of these run by
// run_screen; a screen that opens another (the menu its high scores, play its shop)
// simply runs the inner one from its event or update and carries on when it returns.
struct Screen {
    void (*event)(const SDL_Event& event) = nullptr; // each pending event, key repeats dropped
    void (*update)(float dt) = nullptr;              // advances by dt seconds; may be left out
    void (*draw)() = nullptr;                        // 3-D first, then begin_2d and the overlay
    bool (*done)() = nullptr;                        // the screen ends after this frame
    FrameClock* clock = nullptr;                     // the screen's own clock, for dt
};

// The loop of every screen: hands each pending event to the screen, advances it by
// frame_seconds of its clock (0 without one), draws the frame and presents it, until a
// frame ends with the screen done. The frame in which the screen becomes done is still
// drawn and shown.
void run_screen(const Screen& screen);

// Prints "screen: NAME" on standard output as a screen opens, so that a log of a run
// shows the way the player took through the game.
void announce_screen(const char* name);

// A key-down sent by the key's auto-repeat while it is held. Every screen, play included,
// ignores them: holding a key acts once.
bool is_key_repeat(const SDL_Event& event);

// The next event a screen has to handle, as poll_event gives it, with key repeats and the
// keys of every screen (full screen, screenshot) dropped. False when none is pending.
bool poll_screen_event(SDL_Event& event);

// A press of the left button (the only button screens react to), with its position.
bool left_click(const SDL_Event& event, int& x, int& y);

// Escape or q pressed: the player leaves the screen.
bool leave_key(const SDL_Event& event);

// Clears the screen and draws the lathe turning slowly in 3-D, lit by three lights that
// stay put: one turn every 12 seconds. The backdrop of the main menu, the settings and
// the high scores.
void draw_menu_backdrop();
