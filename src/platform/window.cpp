#include "platform/window.h"

#include "platform/input_script.h"
#include "resources/settings.h"

#include <GL/gl.h>
#include <SDL.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <link.h>
#include <stdexcept>
#include <string>
#include <utility>

int32_t screen_width = 1024;
int32_t screen_height = 768;
bool fullscreen = true;
WindowHooks window_hooks;
bool window_size_given = false;

// How the process goes down, whether through quit_game or by returning from main after an
// error: the static objects of every screen and every global model release their textures
// and buffers first, while the context still exists; then the context and the window go,
// and SDL shuts down last. Both objects below are made before any other static object of
// the game (the lowest initialisation priority), so they are destroyed after all of them,
// SDL's shutdown after the window.
namespace {
struct SdlShutdownAtExit {
    ~SdlShutdownAtExit() { SDL_Quit(); }
};
__attribute__((init_priority(101))) SdlShutdownAtExit sdl_shutdown_at_exit;
} // namespace
__attribute__((init_priority(101))) WindowState game_window;

void SdlWindowTraits::release(SDL_Window* window) {
    SDL_DestroyWindow(window);
}

void GlContextTraits::release(void* context) {
    SDL_GL_DeleteContext(context);
}

static void window_error() {
    throw std::runtime_error(std::string("Unable to create window: ") + SDL_GetError());
}

void create_window() {
    if (!game_window.window) {
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
        Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE;
        if (fullscreen)
            flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        WindowState state;
        state.window.reset(SDL_CreateWindow("Karvelon", SDL_WINDOWPOS_UNDEFINED,
                                            SDL_WINDOWPOS_UNDEFINED, screen_width, screen_height,
                                            flags));
        if (!state.window)
            window_error();
        state.context.reset(SDL_GL_CreateContext(state.window));
        if (!state.context)
            window_error();
        game_window = std::move(state);
        keep_gl_libraries_loaded();
    }
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(game_window.window, &width, &height);
    resize_screen(width, height);
    start_input_script_from_environment();
}

// SDL unloads the EGL library, and Mesa its driver, when the GL window goes at SDL_Quit.
// That frees nothing of the game's, but what the driver never freed is then lost from
// view and the leak checker of the sanitizer builds reports it as ours. The process keeps
// them until it ends instead.
void keep_gl_libraries_loaded() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name && info->dlpi_name[0])
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

void set_window_caption(const char* caption) {
    if (game_window.window)
        SDL_SetWindowTitle(game_window.window, caption);
}

void resize_screen(int32_t width, int32_t height) {
    screen_width = width;
    screen_height = height;
    glViewport(0, 0, width, height);
}

void window_resized(int32_t width, int32_t height) {
    resize_screen(width, height);
    if (fullscreen || window_size_given)
        return;
    if (const NumberSettingSpec* row = find_number_setting("window_width"))
        *row->value = std::clamp(width, row->low, row->high);
    if (const NumberSettingSpec* row = find_number_setting("window_height"))
        *row->value = std::clamp(height, row->low, row->high);
}

void set_fullscreen(bool on) {
    fullscreen = on;
    if (!game_window.window) {
        std::printf("full screen: %s\n", on ? "yes" : "no");
        return;
    }
    if (SDL_SetWindowFullscreen(game_window.window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        std::fprintf(stderr, "WARNING: Unable to switch full screen: %s\n", SDL_GetError());
    // What the window itself now says.
    const Uint32 flags = SDL_GetWindowFlags(game_window.window);
    std::printf("full screen: %s\n", (flags & SDL_WINDOW_FULLSCREEN_DESKTOP) ? "yes" : "no");
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(game_window.window, &width, &height);
    resize_screen(width, height);
}

float screen_aspect() {
    return static_cast<float>(screen_width) / static_cast<float>(std::max(screen_height, 1));
}

void begin_2d() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, screen_width, screen_height, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

FrameHooks frame_hooks;

void present_frame() {
    take_script_screenshots();
    SDL_GL_SwapWindow(game_window.window);
    // The frame is done before the next one starts. A display paces a swap; without one
    // (the offscreen driver) a software GL would otherwise let the frames queue up behind
    // its rasteriser threads, each holding its vertices and state, and memory grew
    // without bound over a level.
    glFinish();
    advance_input_script();
    if (frame_hooks.after_present)
        frame_hooks.after_present();
    SDL_Delay(5);
}

void quit_game() {
    if (window_hooks.before_quit)
        window_hooks.before_quit();
    save_settings();
    std::exit(0);
}
