#pragma once

#include "base/rect.h"
#include "graphics/label.h"
#include "graphics/texture.h"
#include "records/records.h"
#include "screens/screen_loop.h"

#include <string>
#include <vector>

// The player's records, from the main menu: the ten best games (date, money, how far they
// got) and each level's best, over the turning lathe. A click on a row whose replay file
// is there shows that game again in the window (a level's row from that level on), and the
// screen comes back after it.
// Escape, q or the back button go back to the menu.
void records_screen();

// The two lists of the screen.
enum RecordsList { games_list, levels_list, records_list_count };

// One row of a list: its text, and the replay it plays ("" when it has none to play).
struct RecordsRow {
    std::string text;
    std::string replay;  // a file that was there when the screen opened
    int first_level = 0; // where the replay is shown from: a level's row shows that level
    Label label;
};

// Everything the screen keeps. Tests reset it by assigning a fresh one.
struct RecordsScreenState {
    std::vector<RecordsRow> rows[records_list_count];
    Label headings[records_list_count];
    Label empty_note[records_list_count]; // what an empty list says
    Label status;                         // a replay that could not be shown, or nothing
    Label hint;                           // how to watch a game again
    std::string database;                 // the database the lists come from
    int hover_list = -1, hover_row = -1;  // the row under the pointer
    bool leaving = false;                 // the player goes back: the screen is done
    Sprite title, back_button;            // loaded on the first frame drawn
};
extern RecordsScreenState records_state;

// What the screen calls above it: showing a replay file in the window from a level on
// (installed by the game). Returns "" when it was shown, or why it could not be.
struct RecordsHooks {
    std::string (*play_replay)(const std::string& path, int first_level) = nullptr;
};
extern RecordsHooks records_hooks;

// Starts a visit: the lists read afresh from the player's database (`path`), each row's
// replay looked for.
void enter_records_screen(const std::string& path = records_database_path());

// What the screen does each frame.
extern const Screen records_loop;

// The texts of the rows, as the screen shows them.
std::string game_row_text(int place, const GameSummary& game);
std::string level_row_text(const LevelBest& best);
// What a row says about its replay: nothing when it can be played.
std::string replay_note(const std::string& replay_path);

// The most rows a list shows.
constexpr int records_rows_shown = 10;

// Where a list's heading stands, and its rows under it, one under the other: the games on
// the left half, the levels on the right, under the title and clear of the back button.
Rect records_heading_area(int list);
Rect records_row_area(int list, int row);
// The panel behind a list and its rows.
Rect records_panel_area(int list);
// The line under the longer list: the hint, or why a replay could not be shown.
Rect records_note_area();
