#include "screens/highscore_screen.h"

#include "graphics/draw.h"
#include "graphics/gl_scope.h"
#include "graphics/label.h"
#include "graphics/texture.h"
#include "online/highscore_config.h"
#include "online/http_client.h"
#include "platform/run_environment.h"
#include "platform/window.h"
#include "screens/name_entry.h"
#include "screens/screen_loop.h"
#include "turning/progress.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <stdexcept>
#include <string>

namespace {

// What the screen shows and the name being typed.
struct HighscoreScreenState {
    int32_t scores[highscore_list_size] = {};
    Label labels[highscore_list_size];
    bool entering_name = false;
    std::string player_name;
    Label name_label;
    Sprite highscores_sprite;
    Sprite entername_sprite;
    Sprite back_sprite;
};

HighscoreScreenState& state() {
    static HighscoreScreenState screen;
    return screen;
}

// A name from the list, cut to what fits between its place and the right edge.
std::string fitting_name(std::string name) {
    const int room = screen_width - (screen_width / 2 + 130) - 10;
    int width = 0;
    while (!name.empty() && TTF_SizeText(ui_font, name.c_str(), &width, nullptr) == 0 &&
           width > room)
        name.pop_back();
    return name;
}

void render_name_label() {
    render_label(state().name_label, ui_font, state().player_name + "_");
}

void start_name_entry() {
    HighscoreScreenState& screen = state();
    screen.entering_name = true;
    screen.player_name.clear();
    render_name_label();
    SDL_StartTextInput();
}

void end_name_entry() {
    state().entering_name = false;
    SDL_StopTextInput();
}

// Sends the typed name with the money, signed. Only a stored score clears the money, so
// the same score is never sent twice and a failed one can be tried again later.
void submit_score() {
    const std::string form = submission_form(state().player_name, progress.money, submit_key());
    try {
        http_request(highscore_server(), "Karvelon/submit.php", form);
    } catch (const std::runtime_error& e) {
        render_label(screen_text, ui_font, e.what());
        return;
    }
    progress.money = 0;
    fetch_highscores();
}

// The back button: 138 x 74 pixels at the bottom left, its edges not counted.
bool on_back_button(int x, int y) {
    return inside_rect(x, y, 0, screen_height - 74, 138, 74);
}

void handle_event(const SDL_Event& event) {
    HighscoreScreenState& screen = state();
    int x = 0, y = 0;
    if (left_click(event, x, y)) {
        if (on_back_button(x, y)) {
            if (screen.entering_name)
                end_name_entry();
            screen_done = true;
        }
        return;
    }
    if (event.type == SDL_TEXTINPUT) {
        if (screen.entering_name) {
            append_typed_text(screen.player_name, event.text.text);
            render_name_label();
        }
        return;
    }
    if (event.type != SDL_KEYDOWN)
        return;
    const SDL_Keycode key = event.key.keysym.sym;
    if (!screen.entering_name) {
        if (key == SDLK_ESCAPE)
            screen_done = true;
        return;
    }
    // While a name is typed, letters (q among them) arrive as text; only these keys act.
    if (key == SDLK_RETURN || key == SDLK_KP_ENTER) {
        end_name_entry();
        submit_score();
    } else if (key == SDLK_ESCAPE) {
        end_name_entry();
    } else if (key == SDLK_BACKSPACE) {
        erase_last_byte(screen.player_name);
        render_name_label();
    }
}

} // namespace

HostPort highscore_server() {
    const std::string override_value = highscore_server_override();
    const std::string_view text =
        override_value.empty() ? std::string_view(highscore_host()) : override_value;
    std::optional<HostPort> server = parse_host_port(text);
    if (!server) {
        if (!override_value.empty())
            throw std::runtime_error("KARVELON_HIGHSCORE_SERVER must be host[:port], not \"" +
                                     override_value + "\"");
        throw std::runtime_error("The built-in high-score server \"" + std::string(text) +
                                 "\" is no host[:port]");
    }
    return *server;
}

void fetch_highscores() {
    HighscoreScreenState& screen = state();
    for (int k = 0; k < highscore_list_size; ++k) {
        screen.scores[k] = 0;
        render_label(screen.labels[k], ui_font, "?");
    }
    HighscoreList list;
    try {
        list = parse_highscores(http_request(highscore_server(), "Karvelon/highscores.txt", ""));
    } catch (const std::runtime_error& e) {
        render_label(screen_text, ui_font, e.what());
        return;
    }
    for (size_t k = 0; k < list.entries.size(); ++k) {
        screen.scores[k] = list.entries[k].score;
        render_label(screen.labels[k], ui_font, fitting_name(list.entries[k].name));
    }
    // A reply that was no list keeps what was read before the bad line, and says so.
    if (!list.error.empty())
        render_label(screen_text, ui_font, list.error);
}

void draw_highscore_screen() {
    HighscoreScreenState& screen = state();
    if (screen.highscores_sprite.texture == no_texture) {
        load_sprite(screen.highscores_sprite, "highscores.png");
        scale_sprite(screen.highscores_sprite, 0.5f);
        load_sprite(screen.entername_sprite, "entername.png");
        load_sprite(screen.back_sprite, "back_button.png");
    }
    draw_menu_backdrop();
    begin_2d();

    const int w = screen_width, h = screen_height;
    EnabledCaps caps;
    caps.enable(GL_TEXTURE_2D);
    if (progress.money > 0) {
        MatrixScope scope;
        glTranslatef(float(w - 130), 10, 0);
        draw_number(progress.money, 6);
    }
    draw_sprite_at(screen.back_sprite, 10, h - 74);
    draw_label_at(screen_text, 10, h / 2 - 50);
    if (screen.entering_name) {
        draw_sprite_at(screen.entername_sprite, 10, h / 2);
        draw_label_at(screen.name_label, 10, h / 2 + 70);
    }
    draw_sprite_at(screen.highscores_sprite, 10, 10);
    for (int k = 0; k < highscore_list_size; ++k) {
        MatrixScope scope;
        glTranslatef(float(w / 2), float(h / 2 + 42 * k), 0);
        draw_number(screen.scores[k], 6);
        draw_label_at(screen.labels[k], 130, 10);
    }
}

void highscore_screen() {
    announce_screen("high scores");
    HighscoreScreenState& screen = state();
    screen.entering_name = false;
    screen_done = false;
    render_label(screen_text, ui_font, "");
    fetch_highscores();
    // Only a positive score that beats the fifth entry goes on the list.
    if (progress.money > 0 && screen.scores[highscore_list_size - 1] < progress.money)
        start_name_entry();

    while (!screen_done) {
        SDL_Event event;
        while (poll_screen_event(event))
            handle_event(event);
        draw_highscore_screen();
        present_frame();
    }
    if (screen.entering_name)
        end_name_entry();
}
