/*
 * Runs the main menu as a Screen. main_menu_event turns Escape and left clicks into changes of
 * main_menu_state, draw_main_menu draws the seven buttons or the help or credits text over the
 * backdrop, and main_menu_done ends the loop once Start is pressed. High scores, Records and
 * Settings run their own screens from inside the click handler and then return to the menu.
 * main_menu calls enter_main_menu before run_screen, so each visit starts on the buttons with
 * nothing chosen.
 */
#include "screens/main_menu.h"

#include "audio/music.h"
#include "base/format.h"
#include "base/version.h"
#include "graphics/draw.h"
#include "graphics/gl_scope.h"
#include "platform/window.h"
#include "scene/overlay_panel.h"
#include "screens/highscore_screen.h"
#include "screens/records_screen.h"
#include "screens/settings_screen.h"
#include "screens/widgets.h"

#include <SDL.h>
#include <algorithm>

MainMenuState main_menu_state;

const char* const help_text = "Your job is to carve a given shape out of wood with a\n"
                              "chisel. The better you match the shape and more fine job\n"
                              "you do, the better score you will get.\n"
                              "\n"
                              "With score you can buy new and better chisels. Watch out\n"
                              "for going too fast, as you might overheat your chisel!\n"
                              "Hold the chisel still on the wood to cut deeper.\n"
                              "\n"
                              "You can try to beat the high scores of other players\n"
                              "on the Internet by playing through all the levels!\n"
                              "Records keeps your own best games and levels to watch again.\n"
                              "Results: green where your cut matched, red where points went.\n"
                              "P pause    G your best run    Home camera back\n"
                              "F11 full screen    F12 screenshot";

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
constexpr const char* button_pictures[menu_button_count] = {
    "menu_start.png",    "menu_help.png",    "menu_high.png", "menu_records.png",
    "menu_settings.png", "menu_credits.png", "menu_quit.png"};
constexpr int button_width = 256, button_height = 40;

// The button under a press, or -1.
int button_at(int x, int y) {
    for (int i = 0; i < menu_button_count; ++i)
        if (menu_button_area(i).contains(x, y))
            return i;
    return -1;
}

// A miss from button_at is -1, which matches no case, so a click beside the buttons does nothing.
void press_button(int button) {
    MainMenuState& menu = main_menu_state;
    switch (button) {
    case start_button:
        menu.start_chosen = true;
        break;
    case help_button:
        announce_screen("help");
        menu.help_open = true;
        render_label(menu.text, ui_font, help_text);
        break;
    case high_button:
        highscore_screen();
        break;
    case records_button:
        records_screen();
        break;
    case settings_button:
        settings_screen();
        break;
    case credits_button:
        announce_screen("credits");
        menu.credits_open = true;
        // The credits are kept in shown_text because each frame measures them again with text_size
        // to size the panel.
        menu.shown_text = format_string(credits_text_format(), game_version);
        render_label(menu.text, ui_font, menu.shown_text);
        break;
    case quit_button:
        quit_game();
    }
}

void main_menu_event(const SDL_Event& event) {
    MainMenuState& menu = main_menu_state;
    // Read before the key is handled, because that handler clears both flags.
    const bool over_text = menu.help_open || menu.credits_open;
    // Escape over the help or the credits goes back to the buttons; over the buttons it
    // ends the game.
    if (leave_key(event)) {
        if (!over_text)
            quit_game();
        // Both flags are cleared whichever view was open, so Escape over either text returns to
        // the buttons.
        menu.help_open = menu.credits_open = false;
        return;
    }
    int x = 0, y = 0;
    if (!left_click(event, x, y))
        return;
    if (menu.help_open || menu.credits_open) {
        // Only the back button works over the texts.
        if (on_back_button(x, y))
            menu.help_open = menu.credits_open = false;
        return;
    }
    press_button(button_at(x, y));
}

void load_pictures(MainMenuState& menu) {
    load_sprite(menu.logo, "logo.png");
    load_sprite(menu.rivud, "rivud.png");
    for (int i = 0; i < menu_button_count; ++i)
        load_sprite(menu.buttons[i], button_pictures[i]);
    load_sprite(menu.back_button, "back_button.png");
    load_sprite(menu.help_picture, "help.png");
    scale_sprite(menu.logo, 0.5f);
    for (Sprite& button : menu.buttons)
        scale_sprite(button, 0.5f);
}

void draw_main_menu() {
    MainMenuState& menu = main_menu_state;
    // The logo stands for every picture, since load_pictures loads them all in one call.
    if (menu.logo.texture == no_texture)
        load_pictures(menu);

    draw_menu_backdrop();
    begin_2d();
    const int w = screen_width, h = screen_height;
    if (menu.credits_open)
        draw_sprite_at(menu.rivud, w / 2 - 72, h - 100);
    if (menu.help_open) {
        const RectF place = help_picture_area(menu.help_picture.width, menu.help_picture.height);
        MatrixScope scope;
        glTranslatef(place.x, place.y, 0);
        // place.width is scale times the picture's width, so this recovers the scale. The max
        // keeps a picture of width 0 from dividing by zero.
        const float scale = place.width / static_cast<float>(std::max(menu.help_picture.width, 1));
        glScalef(scale, scale, 1);
        draw_sprite(menu.help_picture);
    }
    if (menu.help_open || menu.credits_open) {
        // A panel under the text keeps it readable over the turning lathe.
        int text_width = 0, text_height = 0;
        // Measured on every frame to size the panel, using the text that menu.text was rendered
        // from.
        text_size(ui_font, menu.help_open ? help_text : menu.shown_text, text_width, text_height);
        draw_panel(text_panel_area(text_width, text_height), 0.75f);
        {
            EnabledCaps caps;
            caps.enable(GL_TEXTURE_2D);
            draw_label_at(menu.text, w / 2 - 200, h / 2 - 100);
        }
        draw_back_button(menu.back_button);
    }
    // Drawn last, so the title lies over the text and the panel.
    draw_title(menu.logo);
    if (!menu.help_open && !menu.credits_open)
        for (int i = 0; i < menu_button_count; ++i) {
            const Rect area = menu_button_area(i);
            draw_sprite_at(menu.buttons[i], area.x, area.y);
        }
}

bool main_menu_done() {
    return main_menu_state.start_chosen;
}
} // namespace

// Unlike the mission screen, the menu has no per-frame advance and no clock.
const Screen main_menu_loop{main_menu_event, nullptr, draw_main_menu, main_menu_done, nullptr};

RectF help_picture_area(int width, int height) {
    // Under the help text; on a screen too low for the whole picture it shrinks to the
    // room left above the bottom edge.
    const float top = static_cast<float>(screen_height / 2 + 120);
    const float room = static_cast<float>(screen_height) - top;
    // The clamp never enlarges the picture, and a room of 0 or less shrinks it to nothing. For
    // example, with a screen height of 600, top is 420 and room is 180, so a picture 360 high gets
    // a scale of 0.5.
    const float scale =
        height > 0 ? std::clamp(room / static_cast<float>(height), 0.0f, 1.0f) : 1.0f;
    const float shown_width = scale * static_cast<float>(width);
    return {static_cast<float>(screen_width / 2) - shown_width / 2, top, shown_width,
            scale * static_cast<float>(height)};
}

Rect text_panel_area(int text_width, int text_height) {
    // The text starts at w/2 - 200, which leaves 12 pixels of margin on the left. At the minimum
    // width of 424 the panel is centred: w/2 - 212 + 212 = w/2.
    return {screen_width / 2 - 212, screen_height / 2 - 112, std::max(text_width, 400) + 24,
            text_height + 16};
}

Rect menu_button_area(int button) {
    // For example, with a height of 600, Start gets y = 600 - 40 * 7 = 320, and Quit gets y = 560,
    // so its bottom sits at 600.
    return {screen_width - 286, screen_height - button_height * (menu_button_count - button),
            button_width, button_height};
}

// Only the view flags are reset; the loaded pictures and the rendered text are kept.
void enter_main_menu() {
    MainMenuState& menu = main_menu_state;
    menu.help_open = false;
    menu.credits_open = false;
    menu.start_chosen = false;
}

void main_menu() {
    announce_screen("main menu");
    play_music("lobby.ogg");
    enter_main_menu();
    run_screen(main_menu_loop);
}
