#include "screens/main_menu.h"

#include "audio/music.h"
#include "base/format.h"
#include "base/version.h"
#include "graphics/draw.h"
#include "graphics/gl_scope.h"
#include "graphics/label.h"
#include "platform/window.h"
#include "screens/highscore_screen.h"
#include "screens/screen_loop.h"
#include "screens/settings_screen.h"

#include <SDL.h>
#include <iterator>

MainMenuState main_menu_state;

const char* const help_text = "Your job is to carve a given shape out of wood with a\n"
                              "chisel. The better you match the shape and more fine job\n"
                              "you do, the better score you will get.\n"
                              "\n"
                              "With score you can buy new and better chisels. Watch out\n"
                              "for going too fast, as you might overheat your chisel!\n"
                              "\n"
                              "You can try to beat the high scores of other users\n"
                              "on Internet by playing throught all the levels!\n"
                              "\n"
                              "Change chisel with number keys.";

const char* credits_text_format() {
    return "Karvelon (version %s)\n"
           "\n"
           "Game design, programming and turning:\n"
           "    the Karvelon workshop\n"
           "\n"
           "Models, pictures and textures: painted by code\n"
           "Sound effects and music: synthesised by code\n"
           "Text: Bitstream Vera Sans\n"
           "\n"
           "Thanks to every woodturner who lent an ear.";
}

namespace {
// The six buttons, top to bottom.
enum MenuButton {
    start_button,
    help_button,
    high_button,
    settings_button,
    credits_button,
    quit_button,
    button_count
};
constexpr const char* button_pictures[button_count] = {"menu_start.png",   "menu_help.png",
                                                       "menu_high.png",    "menu_settings.png",
                                                       "menu_credits.png", "menu_quit.png"};
constexpr int button_width = 256, button_height = 40;
// The back button's hit area: the bottom-left corner, 138 x 74.
constexpr int back_right = 138, back_height = 74;

int buttons_left() {
    return screen_width - 286;
}
int button_top(int i) {
    return screen_height - 240 + button_height * i;
}

bool on_back_button(int x, int y) {
    return inside_rect(x, y, 0, screen_height - back_height, back_right, back_height);
}

// The button under a press, or -1.
int button_at(int x, int y) {
    for (int i = 0; i < button_count; ++i)
        if (inside_rect(x, y, buttons_left(), button_top(i), button_width, button_height))
            return i;
    return -1;
}

void press_button(int button) {
    MainMenuState& menu = main_menu_state;
    switch (button) {
    case start_button:
        screen_done = true;
        break;
    case help_button:
        announce_screen("help");
        menu.help_open = true;
        render_label(screen_text, ui_font, help_text);
        break;
    case high_button:
        highscore_screen();
        screen_done = false;
        break;
    case settings_button:
        settings_screen();
        screen_done = false;
        break;
    case credits_button:
        announce_screen("credits");
        menu.credits_open = true;
        render_label(screen_text, ui_font, format_string(credits_text_format(), game_version));
        break;
    case quit_button:
        quit_game();
    }
}

void main_menu_event(const SDL_Event& event) {
    if (leave_key(event))
        quit_game();
    int x = 0, y = 0;
    if (!left_click(event, x, y))
        return;
    MainMenuState& menu = main_menu_state;
    if (menu.help_open || menu.credits_open) {
        // Only the back button works over the texts.
        if (on_back_button(x, y))
            menu = MainMenuState{};
        return;
    }
    press_button(button_at(x, y));
}
} // namespace

void draw_main_menu() {
    static Sprite logo, rivud, back_button, help_picture;
    static Sprite buttons[button_count];
    if (logo.texture == no_texture) {
        load_sprite(logo, "logo.png");
        load_sprite(rivud, "rivud.png");
        for (int i = 0; i < button_count; ++i)
            load_sprite(buttons[i], button_pictures[i]);
        load_sprite(back_button, "back_button.png");
        load_sprite(help_picture, "help.png");
        scale_sprite(logo, 0.5f);
        for (Sprite& button : buttons)
            scale_sprite(button, 0.5f);
    }

    draw_menu_backdrop();
    begin_2d();
    const MainMenuState& menu = main_menu_state;
    const int w = screen_width, h = screen_height;
    if (menu.credits_open)
        draw_sprite_at(rivud, w / 2 - 72, h - 100);
    if (menu.help_open)
        draw_sprite_at(help_picture, w / 2 - 225, h / 2 + 120);
    if (menu.help_open || menu.credits_open) {
        draw_label_at(screen_text, w / 2 - 200, h / 2 - 100);
        draw_sprite_at(back_button, 10, h - 74);
    }
    draw_sprite_at(logo, 10, 10);
    if (!menu.help_open && !menu.credits_open)
        for (int i = 0; i < button_count; ++i)
            draw_sprite_at(buttons[i], buttons_left(), button_top(i));
}

void main_menu() {
    announce_screen("main menu");
    play_music("lobby.ogg");
    main_menu_state = MainMenuState{};
    run_screen(main_menu_event, draw_main_menu);
}
