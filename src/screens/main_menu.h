#pragma once

#include "base/rect.h"
#include "graphics/label.h"
#include "graphics/texture.h"
#include "screens/screen_loop.h"

#include <string>

// The main menu: seven buttons over the turning lathe, with the help and credits shown in
// place of the buttons. Returns when the player chooses Start; Quit, Escape and q end the
// program from inside it (the settings are saved first), except over the help and the
// credits, where Escape and q go back to the buttons.
void main_menu();

// The menu's seven buttons, top to bottom.
enum MenuButton {
    start_button,
    help_button,
    high_button,
    records_button,
    settings_button,
    credits_button,
    quit_button,
    menu_button_count
};

// Everything the menu keeps. Each visit starts on the buttons; the pictures are loaded on
// the first frame drawn. Tests reset it by assigning a fresh one.
struct MainMenuState {
    bool help_open = false;    // the help text shows instead of the buttons
    bool credits_open = false; // the credits show instead of the buttons
    bool start_chosen = false; // the menu is done: a new game starts
    Label text;                // the help or the credits
    std::string shown_text;    // the credits' text
    Sprite logo, rivud, back_button, help_picture;
    Sprite buttons[menu_button_count];
};
extern MainMenuState main_menu_state;

// Starts a visit: the buttons view, nothing chosen.
void enter_main_menu();

// What the menu does each frame.
extern const Screen main_menu_loop;

// Button i of the menu: 256 x 40 pixels, stacked without gaps, the first 280 pixels
// above the bottom edge (the last at the bottom edge) and 286 pixels left of the right
// edge.
Rect menu_button_area(int button);

// Where the help view's picture of this size lies: centred under the help text, 120
// pixels below the middle, made smaller on a screen too low to show it whole.
RectF help_picture_area(int width, int height);

// The panel under the help or credits text of that size (text_size) (the text stands at 200 pixels
// left of the middle and 100 above it): 12 pixels of margin round it, at least 424 wide.
Rect text_panel_area(int text_width, int text_height);

// The texts of the help and credits views.
extern const char* const help_text;
const char* credits_text_format(); // one "%s" for the game's version
