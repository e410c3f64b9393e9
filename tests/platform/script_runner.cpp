// A small screen loop that the tests run as a process of its own, the way the game runs:
// it draws a red square under the pointer on a dark blue ground, with music switched off
// so that a saved settings file shows, until its input script closes the window.
#include "platform/event_pump.h"
#include "platform/window.h"
#include "resources/settings.h"

#include <GL/gl.h>
#include <SDL.h>
#include <cstdio>
#include <exception>

int main() {
    try {
        load_settings();
        music_enabled = false;
        if (SDL_Init(SDL_INIT_VIDEO) != 0)
            return 2;
        fullscreen = false;
        screen_width = 320;
        screen_height = 240;
        create_window();

        float pointer_x = -100, pointer_y = -100;
        for (int frame = 0; frame < 300; ++frame) {
            SDL_Event event;
            while (poll_event(event)) {
                if (event.type == SDL_MOUSEMOTION) {
                    pointer_x = float(event.motion.x);
                    pointer_y = float(event.motion.y);
                }
            }
            glClearColor(0, 0, 0.5f, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            begin_2d();
            const float x = pointer_x, y = pointer_y;
            const float square[] = {
                x,      y, 0, 1, 0, 0, 1, x,      y + 20, 0, 1, 0, 0, 1,
                x + 20, y, 0, 1, 0, 0, 1, x + 20, y + 20, 0, 1, 0, 0, 1,
            };
            glEnableClientState(GL_VERTEX_ARRAY);
            glEnableClientState(GL_COLOR_ARRAY);
            glVertexPointer(3, GL_FLOAT, 28, square);
            glColorPointer(4, GL_FLOAT, 28, square + 3);
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
            glDisableClientState(GL_COLOR_ARRAY);
            glDisableClientState(GL_VERTEX_ARRAY);
            present_frame();
        }
        return 3; // the script never closed the window
    } catch (const std::exception& e) {
        SDL_Quit();
        std::fprintf(stderr, "ERROR: %s\n", e.what());
        return 1;
    }
}
