#pragma once

#include "base/unique_handle.h"

#include <cstdint>
#include <utility>

struct SDL_Window;

// The size of the drawing area in pixels. Every screen lays itself out from these; they
// follow the real window size at creation and on every resize.
extern int32_t screen_width;
extern int32_t screen_height;
// The drawing area's width over its height, for perspective views; a height below one
// counts as one.
float screen_aspect();
// Full screen at the desktop's own resolution; "-window" clears it for a window of the
// remembered size.
extern bool fullscreen;
// The size was given on the command line (--size): it is not remembered.
extern bool window_size_given;

// The one window of the process and its GL context. Tests reset it by assigning a fresh
// WindowState, which destroys the context before the window.
struct SdlWindowTraits {
    using Value = SDL_Window*;
    static constexpr SDL_Window* empty = nullptr;
    static void release(SDL_Window* window);
};
struct GlContextTraits {
    using Value = void*; // SDL_GLContext
    static constexpr void* empty = nullptr;
    static void release(void* context);
};
struct WindowState {
    // Members go in reverse order: the context first (GL objects die with it), the window
    // last.
    UniqueHandle<SdlWindowTraits> window;
    UniqueHandle<GlContextTraits> context;

    WindowState() = default;
    WindowState(WindowState&&) noexcept = default;
    // The old context and window go in the same order as at destruction.
    WindowState& operator=(WindowState&& other) noexcept {
        WindowState old(std::move(*this));
        window = std::move(other.window);
        context = std::move(other.context);
        return *this;
    }
};
extern WindowState game_window;

// Creates the window and its desktop-compatibility GL context (24-bit depth buffer),
// full screen or at screen_width x screen_height, then reads back the real size and sets
// the viewport. Called again, it only reads the size back. SDL video must be initialised.
// Raises "Unable to create window: " with SDL's reason.
void create_window();

// Keeps every library loaded so far (the GL driver among them) loaded until the process
// ends. create_window calls it once the context exists; a test that makes its own
// context calls it too.
void keep_gl_libraries_loaded();

// Sets the window caption.
void set_window_caption(const char* caption);

// The drawing area changed size: new screen size and a viewport covering it.
void resize_screen(int32_t width, int32_t height);

// The window reports a new size: resize_screen, and a window that is not full screen
// remembers its size in the settings (unless --size gave it for this run).
void window_resized(int32_t width, int32_t height);

// Switches between full screen at the desktop's size (never a mode change) and a window;
// the layout follows the new size at once. Prints "full screen: yes|no" as the window
// reports it afterwards.
void set_fullscreen(bool on);

// The 2-D pixel projection for overlays: origin top left, y down, one unit a pixel;
// leaves the modelview matrix current and set to the identity.
void begin_2d();

// What the platform calls upward; app installs it. Tests reset it by assigning a fresh one.
struct FrameHooks {
    // Runs after each frame is on the screen and its script events are queued: start-up
    // work that the first frame did not need goes here, a piece a frame.
    void (*after_present)() = nullptr;
};
extern FrameHooks frame_hooks;

// Ends a frame: takes the input script's screenshots of it, shows it, waits until GL has
// finished it, lets the input script's next frame begin (pushing its events), runs the
// after_present hook, then pauses 5 ms. Frames are counted here.
void present_frame();

// What the game does as the program ends through quit_game, before the settings are saved
// (the game keeps the replay of a game closed in the middle). app/ installs it.
struct WindowHooks {
    void (*before_quit)() = nullptr;
};
extern WindowHooks window_hooks;

// Ends the program: saves the settings and exits with status 0. Static objects release
// their GL objects while the context still exists; the context, the window and SDL go
// after them.
[[noreturn]] void quit_game();
