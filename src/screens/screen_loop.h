#pragma once

#include "graphics/label.h"
#include "graphics/texture.h"

#include <functional>

union SDL_Event;

// Ends the loop of the screen that is running. Each screen clears it on entry and sets it
// when the player leaves; a screen that opens another clears it again once the inner one
// returns, since they share it.
extern bool screen_done;

// The main text of the screen that is running: the menu's help or credits, the briefing,
// the high-score status.
extern Label screen_text;

// Prints "screen: NAME" on standard output as a screen opens, so that a log of a run
// shows the way the player took through the game.
void announce_screen(const char* name);

// A key-down sent by the key's auto-repeat while it is held. Every screen, play included,
// ignores them: holding a key acts once.
bool is_key_repeat(const SDL_Event& event);

// The next event a screen has to handle, as poll_event gives it, with key repeats
// dropped. False when none is pending.
bool poll_screen_event(SDL_Event& event);

// The loop every screen runs: clears screen_done, then, until a frame ends with it set,
// hands each pending event to handle_event, draws the frame (3-D first, then begin_2d and
// the overlay) and presents it. Animations advance inside draw_frame by the screen's own
// FrameClock.
void run_screen(const std::function<void(const SDL_Event&)>& handle_event,
                const std::function<void()>& draw_frame);

// A press of the left button (the only button screens react to), with its position.
bool left_click(const SDL_Event& event, int& x, int& y);

// Whether (x, y) lies inside the rectangle; a point on an edge is outside.
bool inside_rect(int x, int y, int left, int top, int width, int height);

// Escape or q pressed: the player leaves the screen.
bool leave_key(const SDL_Event& event);

// A picture or a text with its top-left corner at (x, y) of the 2-D overlay.
void draw_sprite_at(const Sprite& sprite, int x, int y);
void draw_label_at(const Label& label, int x, int y);

// Clears the screen and draws the lathe turning slowly in 3-D, lit by three lights that
// stay put: one turn every 12 seconds. The backdrop of the main menu, the settings and
// the high scores.
void draw_menu_backdrop();
