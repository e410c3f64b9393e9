// A process that holds GL objects the way the game does, in a global and in a
// function-local static, then ends either through quit_game or by returning from main
// after an error. Each object reports on standard output whether its context was still
// current and its name still alive when it released it.
#include "platform/window.h"

#include <GL/gl.h>
#include <SDL.h>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace {
struct ReportingTexture {
    const char* owner;
    GLuint name = 0;
    void make() { glGenTextures(1, &name), glBindTexture(GL_TEXTURE_2D, name); }
    ~ReportingTexture() {
        if (!name)
            return;
        const bool context = SDL_GL_GetCurrentContext() != nullptr;
        const bool alive = context && glIsTexture(name);
        glDeleteTextures(1, &name);
        std::printf("%s texture released: context %s, name %s\n", owner, context ? "yes" : "no",
                    alive ? "alive" : "gone");
        std::fflush(stdout);
    }
};

ReportingTexture global_texture{"global"};

ReportingTexture& screen_texture() {
    static ReportingTexture texture{"static"};
    return texture;
}
} // namespace

int main(int argc, char** argv) {
    try {
        if (SDL_Init(SDL_INIT_VIDEO) != 0)
            return 2;
        fullscreen = false;
        screen_width = 64;
        screen_height = 64;
        create_window();
        global_texture.make();
        screen_texture().make();
        if (argc > 1 && std::strcmp(argv[1], "quit") == 0)
            quit_game();
        throw std::runtime_error("probe error");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ERROR: %s\n", e.what());
        return 1;
    }
}
