#pragma once

// The main menu: six buttons over the turning lathe, with the help and credits shown in
// place of the buttons. Returns when the player chooses Start; Quit, Escape and q end the
// program from inside it (the settings are saved first).
void main_menu();

// One frame of the main menu.
void draw_main_menu();

// Which view the menu shows. Each call of main_menu starts on the buttons.
struct MainMenuState {
    bool help_open = false;
    bool credits_open = false;
};
extern MainMenuState main_menu_state;

// The texts of the help and credits views.
extern const char* const help_text;
const char* credits_text_format(); // one "%s" for the game's version
