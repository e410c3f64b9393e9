// The floor under the game's start-up: SDL video, the same 1024 x 768 window with a
// compatibility GL context and a 24-bit depth buffer, one clear, one swap, and out. The
// game is measured against this program in the same run, so that what SDL, the GL driver
// and its rasteriser cost on a machine is not counted as the game's.
//
//   bench_bare_window [frames]   clears and swaps that many frames (1 unless given), the
//                                floor under the game's cost per frame
#include <GL/gl.h>
#include <SDL.h>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 1;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "ERROR: Unable to initialize SDL: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_Window* window =
        SDL_CreateWindow("Karvelon", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1024, 768,
                         SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        std::fprintf(stderr, "ERROR: Unable to create window: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    glClearColor(0, 0, 0, 0.5f);
    for (int i = 0; i < frames; ++i) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        SDL_GL_SwapWindow(window);
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
