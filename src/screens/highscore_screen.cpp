#include "screens/highscore_screen.h"

#include "graphics/draw.h"
#include "graphics/gl_scope.h"
#include "online/highscore_config.h"
#include "online/highscore_server.h"
#include "online/http_client.h"
#include "platform/window.h"
#include "scene/overlay_panel.h"
#include "screens/name_entry.h"
#include "screens/waiting_scores_panel.h"
#include "screens/widgets.h"
#include "turning/live_game.h"
#include "turning/progress.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <algorithm>
#include <stdexcept>

HighscoreScreenState highscore_state;

namespace {
// Where an entry's name starts, right of its score.
constexpr int name_dx = 130, name_dy = 10;
// A name keeps this much room to the right edge.
constexpr int name_right_margin = 10;
constexpr int entry_pitch = 42;

int font_width(const std::string& text) {
    int width = 0;
    return TTF_SizeText(ui_font, text.c_str(), &width, nullptr) == 0 ? width : -1;
}

// A name from the list, cut to what fits between its place and the right edge.
std::string name_to_show(const std::string& name) {
    const int room = screen_width - (screen_width / 2 + name_dx) - name_right_margin;
    return fitting_name(name, room, font_width);
}

void render_name_label() {
    render_label(highscore_state.name_label, ui_font, highscore_state.player_name + "_");
}

void start_name_entry() {
    HighscoreScreenState& screen = highscore_state;
    screen.entering_name = true;
    screen.player_name.clear();
    render_name_label();
    SDL_StartTextInput();
    announce_screen("name entry");
}

void end_name_entry() {
    highscore_state.entering_name = false;
    SDL_StopTextInput();
}

// Sends the typed name with the money, signed, with the game's replay, so that the server
// can play the game again. Only a score that is stored or kept for later clears the money,
// so the same score is never offered twice and a refused one can be tried again later. A
// score that finds no server waits in the local database and goes out the next time the
// screen opens.
void submit_score() {
    HighscoreScreenState& screen = highscore_state;
    const Submission submission{screen.player_name, game.progress.money, screen.game_replay};
    const SubmissionOutcome outcome =
        send_submission(submission, submit_key(), [](const std::string& form) {
            http_request(highscore_server(), highscore_submit_path, form);
        });
    if (outcome.fate == SubmissionFate::refused) {
        render_label(screen.status, ui_font, "Refused: " + outcome.reason);
        return;
    }
    if (outcome.fate == SubmissionFate::waiting) {
        render_label(screen.status, ui_font, outcome.reason);
        if (!keep_for_later(submission, outcome))
            return;
    }
    game.progress.money = 0;
    screen.game_replay.clear();
    if (outcome.fate == SubmissionFate::sent)
        fetch_highscores();
}

void highscore_event(const SDL_Event& event) {
    HighscoreScreenState& screen = highscore_state;
    int x = 0, y = 0;
    if (left_click(event, x, y)) {
        if (on_back_button(x, y)) {
            if (screen.entering_name)
                end_name_entry();
            screen.leaving = true;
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
            screen.leaving = true;
        return;
    }
    // While a name is typed, letters (q among them) arrive as text; only these keys act.
    if (key == SDLK_RETURN || key == SDLK_KP_ENTER) {
        // A blank name is no name: Enter waits for something to show.
        if (!name_has_visible_character(screen.player_name))
            return;
        end_name_entry();
        submit_score();
    } else if (key == SDLK_ESCAPE) {
        end_name_entry();
    } else if (key == SDLK_BACKSPACE) {
        erase_last_byte(screen.player_name);
        render_name_label();
    }
}

// Over a list that holds no score yet: a note where the first entry would be, twice the
// size of the text on a panel, instead of five empty rows.
void draw_empty_list_note() {
    HighscoreScreenState& screen = highscore_state;
    constexpr const char* note = "No scores yet";
    if (screen.empty_note.texture == no_texture)
        render_label(screen.empty_note, ui_font, note);
    int width = 0, height = 0;
    text_size(ui_font, note, width, height);
    const int x = screen_width / 2, y = screen_height / 2;
    draw_panel(Rect{x - 12, y - 8, 2 * width + 24, 2 * height + 16}, 0.6f); // keeps the texture
    MatrixScope scope;
    glTranslatef(float(x), float(y), 0);
    glScalef(2, 2, 1);
    draw_label(screen.empty_note);
}

void draw_highscore_screen() {
    HighscoreScreenState& screen = highscore_state;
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
    if (game.progress.money > 0)
        draw_money_counter(game.progress.money);
    draw_back_button(screen.back_sprite);
    draw_label_at(screen.status, 10, h / 2 - 50);
    draw_waiting_scores();
    if (screen.entering_name) {
        draw_sprite_at(screen.entername_sprite, 10, h / 2);
        draw_label_at(screen.name_label, 10, h / 2 + 70);
    }
    draw_title(screen.highscores_sprite);
    if (screen.list_empty)
        draw_empty_list_note();
    else
        for (int k = 0; k < highscore_list_size; ++k) {
            MatrixScope scope;
            glTranslatef(float(w / 2), float(h / 2 + entry_pitch * k), 0);
            draw_number(screen.scores[k], 6);
            draw_label_at(screen.labels[k], name_dx, name_dy);
        }
}

bool highscore_done() {
    return highscore_state.leaving;
}
} // namespace

const Screen highscore_loop{highscore_event, nullptr, draw_highscore_screen, highscore_done,
                            nullptr};

std::string fitting_name(std::string_view name, int room,
                         const std::function<int(const std::string&)>& width_of) {
    std::string text(name.substr(0, std::min(name.size(), highscore_name_max_bytes)));
    const auto fits = [&](size_t length) {
        const int width = width_of(text.substr(0, length));
        return width >= 0 && width <= room;
    };
    if (fits(text.size()))
        return text;
    // The longest start that fits: a start of no bytes always does, the whole does not.
    size_t fitting = 0, too_wide = text.size();
    while (too_wide - fitting > 1) {
        const size_t middle = fitting + (too_wide - fitting) / 2;
        (fits(middle) ? fitting : too_wide) = middle;
    }
    text.resize(fitting);
    return text;
}

void fetch_highscores() {
    HighscoreScreenState& screen = highscore_state;
    for (int k = 0; k < highscore_list_size; ++k) {
        screen.scores[k] = 0;
        render_label(screen.labels[k], ui_font, "?");
    }
    screen.list_empty = false;
    HighscoreList list;
    try {
        list = parse_highscores(http_request(highscore_server(), highscore_list_path, ""));
    } catch (const std::runtime_error& e) {
        render_label(screen.status, ui_font, e.what());
        return;
    }
    screen.list_empty = list.entries.empty() && list.error.empty();
    for (size_t k = 0; k < list.entries.size(); ++k) {
        screen.scores[k] = list.entries[k].score;
        render_label(screen.labels[k], ui_font, name_to_show(list.entries[k].name));
    }
    // A reply that was no list keeps what was read before the bad line, and says so.
    if (!list.error.empty())
        render_label(screen.status, ui_font, list.error);
}

void enter_highscore_screen() {
    HighscoreScreenState& screen = highscore_state;
    screen.entering_name = false;
    screen.leaving = false;
    render_label(screen.status, ui_font, "");
    // Scores that waited for the network go first, so that the list shows them.
    send_waiting_scores();
    fetch_highscores();
    // Only a positive score that beats the fifth entry goes on the list.
    if (game.progress.money > 0 && screen.scores[highscore_list_size - 1] < game.progress.money)
        start_name_entry();
}

void leave_highscore_screen() {
    if (highscore_state.entering_name)
        end_name_entry();
}

void highscore_screen() {
    announce_screen("high scores");
    enter_highscore_screen();
    run_screen(highscore_loop);
    leave_highscore_screen();
}
