#pragma once

#include "graphics/label.h"
#include "graphics/texture.h"
#include "online/highscore_protocol.h"
#include "screens/screen_loop.h"

#include <functional>
#include <string>
#include <string_view>

// The online high-score list: fetched from the server and shown over the turning lathe;
// when the money of the game just played beats the fifth entry, the player types a name
// and the score is sent, signed. Returns when the player leaves with Escape or the back
// button. Reached from the main menu and at the end of a game.
void highscore_screen();

// What the screen shows and the name being typed. Tests reset it by assigning a fresh one.
struct HighscoreScreenState {
    int32_t scores[highscore_list_size] = {};
    Label labels[highscore_list_size];
    bool entering_name = false;
    std::string player_name;
    Label name_label;
    Label status; // the last error, or nothing
    // The server's list was read and holds no score: "No scores yet" stands in its place.
    bool list_empty = false;
    Label empty_note;
    bool leaving = false; // the player goes back: the screen is done
    // The replay file of the game whose money is on offer, sent with its score; empty
    // before the first game ends.
    std::string game_replay;
    Sprite highscores_sprite, entername_sprite, back_sprite; // loaded on the first frame
};
extern HighscoreScreenState highscore_state;

// Starts a visit: no name entry, no message, the list fetched afresh; a score that beats
// the fifth entry opens the name entry.
void enter_highscore_screen();

// Ends a visit: the name entry, if open, stops taking text.
void leave_highscore_screen();

// What the screen does each frame.
extern const Screen highscore_loop;

// Refreshes the five entries from the server. A failure shows its message in the status
// and leaves the entries that were read (and "?" with 0 for the rest).
void fetch_highscores();

// The longest start of `name` that is no wider than `room` pixels, as `width_of` measures
// a text (a negative width counts as too wide). A name from the server is first cut to
// the longest name the game sends; the rest is found in a few measurements, however long
// the name was.
std::string fitting_name(std::string_view name, int room,
                         const std::function<int(const std::string&)>& width_of);
