/*
 * Builds and runs the records screen, with two lists read from the player's database: the best
 * games, and each level's best. enter_records_screen fills records_state with one rendered row per
 * record, and keeps a row's replay path only while its file exists. Each frame, run_screen passes
 * events to records_event, which tracks the hovered row and turns a click into play_row.
 * draw_records_screen lays the panels out through the same area functions that row_at uses for hit
 * tests, so what is drawn and what is clicked always agree. Playing a replay reloads the lists
 * afterwards.
 */
#include "screens/records_screen.h"

#include "audio/music.h"
#include "base/format.h"
#include "graphics/draw.h"
#include "graphics/gl_scope.h"
#include "platform/window.h"
#include "scene/overlay_panel.h"
#include "screens/widgets.h"

#include <SDL.h>
#include <algorithm>
#include <ctime>
#include <filesystem>
#include <system_error>

RecordsScreenState records_state;
RecordsHooks records_hooks;

namespace {
// The lists start under the title (64 pixels high at 10 from the top).
constexpr int lists_top = 90;
constexpr int list_gap = 20;
constexpr int heading_height = 26, row_height = 22;
constexpr int panel_margin = 8;

// "2026-12-17 14:05" in the player's own time.
std::string date_text(int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return text;
}

// A row is playable only when replay_note has nothing to say. Otherwise its replay is cleared and
// the note goes in brackets after the text, as with "no replay" for an empty path.
void render_row(RecordsRow& row, std::string text, const std::string& replay_path) {
    const std::string note = replay_note(replay_path);
    row.replay = note.empty() ? replay_path : "";
    row.text = note.empty() ? text : text + "  (" + note + ")";
    render_label(row.label, ui_font, row.text);
}

// The row under a point: its list and number, or -1s.
void row_at(int x, int y, int& list, int& row) {
    // Both lists are scanned in order and the first row containing the point wins. A point outside
    // every row sets both outputs to -1.
    const RecordsScreenState& screen = records_state;
    for (int l = 0; l < records_list_count; ++l)
        for (int r = 0; r < static_cast<int>(screen.rows[l].size()); ++r)
            if (records_row_area(l, r).contains(x, y)) {
                list = l;
                row = r;
                return;
            }
    list = row = -1;
}

void play_row(int list, int row) {
    RecordsScreenState& screen = records_state;
    // The -1s from row_at and an uninstalled hook both leave the screen as it is.
    if (list < 0 || row < 0 || !records_hooks.play_replay)
        return;
    const RecordsRow& chosen = screen.rows[list][static_cast<size_t>(row)];
    // A row without its replay stays where it is.
    if (chosen.replay.empty())
        return;
    // The lists are reloaded after the replay because enter_records_screen replaces rows
    // wholesale. The error is rendered only after that reload, since entering clears the status
    // label.
    const std::string error = records_hooks.play_replay(chosen.replay, chosen.first_level);
    // Back from the replay: the lists as they are now, and the lobby's music again.
    announce_screen("records");
    play_music("lobby.ogg");
    enter_records_screen(screen.database);
    if (!error.empty())
        render_label(screen.status, ui_font, error);
}

void records_event(const SDL_Event& event) {
    RecordsScreenState& screen = records_state;
    // The leave key is checked before pointer handling. Motion only moves the hover, and the back
    // button takes a click before any row can.
    if (leave_key(event)) {
        screen.leaving = true;
        return;
    }
    if (event.type == SDL_MOUSEMOTION) {
        row_at(event.motion.x, event.motion.y, screen.hover_list, screen.hover_row);
        return;
    }
    int x = 0, y = 0;
    if (!left_click(event, x, y))
        return;
    if (on_back_button(x, y)) {
        screen.leaving = true;
        return;
    }
    int list = -1, row = -1;
    row_at(x, y, list, row);
    play_row(list, row);
}

void draw_list(int list) {
    const RecordsScreenState& screen = records_state;
    draw_panel(records_panel_area(list), 0.7f);
    const Rect heading = records_heading_area(list);
    glColor4f(1, 0.85f, 0.5f, 1);
    draw_label_on(screen.headings[list], static_cast<float>(heading.x),
                  static_cast<float>(heading.y + 4));
    glColor4f(1, 1, 1, 1);
    const std::vector<RecordsRow>& rows = screen.rows[list];
    // An empty list shows its note where row 0 would stand. records_panel_area counts it as one
    // row so the panel still covers it.
    if (rows.empty()) {
        const Rect first = records_row_area(list, 0);
        draw_label_on(screen.empty_note[list], static_cast<float>(first.x),
                      static_cast<float>(first.y + 3));
        return;
    }
    for (size_t r = 0; r < rows.size(); ++r) {
        const Rect area = records_row_area(list, static_cast<int>(r));
        const bool playable = !rows[r].replay.empty();
        // The row under the pointer lights up when a click would play it.
        if (playable && screen.hover_list == list && screen.hover_row == static_cast<int>(r))
            draw_panel(area, 0.25f);
        // An unplayable row is greyed, and the colour is set back to white after every row so the
        // next one starts clean.
        if (!playable)
            glColor4f(0.65f, 0.65f, 0.65f, 1);
        draw_label_on(rows[r].label, static_cast<float>(area.x + 4),
                      static_cast<float>(area.y + 3));
        glColor4f(1, 1, 1, 1);
    }
}

void draw_records_screen() {
    RecordsScreenState& screen = records_state;
    // The sprites load on the first frame drawn, detected by the title still having no texture.
    if (screen.title.texture == no_texture) {
        load_sprite(screen.title, "records.png");
        load_sprite(screen.back_button, "back_button.png");
        scale_sprite(screen.title, 0.5f);
    }
    draw_menu_backdrop();
    begin_2d();
    for (int list = 0; list < records_list_count; ++list)
        draw_list(list);
    // Under the lists: why the last replay could not be shown, or how to show one.
    const Rect note = records_note_area();
    // The status is drawn only when its label is wider than one pixel. Otherwise the hint appears,
    // and only when the games list has rows to click.
    if (screen.status.width > 1) {
        glColor4f(1, 0.55f, 0.45f, 1);
        draw_label_on(screen.status, static_cast<float>(note.x), static_cast<float>(note.y));
    } else if (!screen.rows[games_list].empty()) {
        glColor4f(0.8f, 0.8f, 0.8f, 1);
        draw_label_on(screen.hint, static_cast<float>(note.x), static_cast<float>(note.y));
    }
    glColor4f(1, 1, 1, 1);
    draw_back_button(screen.back_button);
    draw_title(screen.title);
}

bool records_done() {
    return records_state.leaving;
}
} // namespace

// The screen has no update and no clock, so run_screen computes dt as 0 for it.
const Screen records_loop{records_event, nullptr, draw_records_screen, records_done, nullptr};

std::string game_row_text(int place, const GameSummary& game) {
    // place is 1-based, as passed from enter_records_screen.
    return format_string("%d.  %s   money %d   level %d", place, date_text(game.played_at).c_str(),
                         game.final_money, game.levels_reached);
}

std::string level_row_text(const LevelBest& best) {
    // level_index is shown 1-based. Only the date part of date_text is kept.
    return format_string("Level %d   %d   %s   %s", best.level_index + 1, best.money,
                         best.passed ? "passed" : "failed",
                         date_text(best.played_at).substr(0, 10).c_str());
}

std::string replay_note(const std::string& replay_path) {
    if (replay_path.empty())
        return "no replay";
    // The error_code overload keeps a failing filesystem query from throwing. Such a failure reads
    // as "replay missing".
    std::error_code error;
    if (!std::filesystem::is_regular_file(replay_path, error))
        return "replay missing";
    return "";
}

// Each list takes half the width, between 290 and 420 pixels.
int list_width() {
    // The clamp runs on two lists and three gaps. At a width of 800, (800 - 60) / 2 = 370 stands
    // as it is; at 1280, 610 clamps to 420; at 640 the result is exactly 290.
    return std::clamp((screen_width - 3 * list_gap) / 2, 290, 420);
}

Rect records_heading_area(int list) {
    const int list_width = ::list_width();
    // The two lists sit either side of the screen's middle, a gap apart. At width 800 the games
    // start at 400 - 370 - 10 = 20 and the levels at 20 + 390 = 410.
    const int left = screen_width / 2 - list_width - list_gap / 2 + list * (list_width + list_gap);
    return {left, lists_top, list_width, heading_height};
}

Rect records_row_area(int list, int row) {
    const Rect heading = records_heading_area(list);
    // Row r starts r row heights below the heading's bottom and shares the heading's width.
    return {heading.x, heading.bottom() + row * row_height, heading.width, row_height};
}

Rect records_panel_area(int list) {
    const Rect heading = records_heading_area(list);
    // An empty list is counted as one row, the row that holds its empty note.
    const int rows = std::max(static_cast<int>(records_state.rows[list].size()), 1);
    // A margin of 8 is added on every side. Ten rows give a height of 26 + 220 + 16 = 262.
    return {heading.x - panel_margin, heading.y - panel_margin, heading.width + 2 * panel_margin,
            heading_height + rows * row_height + 2 * panel_margin};
}

Rect records_note_area() {
    // Under the longer of the two lists.
    const int below =
        std::max(records_panel_area(games_list).bottom(), records_panel_area(levels_list).bottom());
    const Rect heading = records_heading_area(games_list);
    // The note spans both lists and the gap between them, from the games list's left edge.
    return {heading.x, below + panel_margin, 2 * heading.width + list_gap, row_height};
}

void enter_records_screen(const std::string& path) {
    RecordsScreenState& screen = records_state;
    screen.database = path;
    screen.leaving = false;
    // rows are about to be replaced, so any old hover position could point past them.
    screen.hover_list = screen.hover_row = -1;
    render_label(screen.status, ui_font, "");
    render_label(screen.hint, ui_font, "Click a row to watch that game again.");
    render_label(screen.headings[games_list], ui_font, "Your best games");
    render_label(screen.headings[levels_list], ui_font, "Your best of each level");
    render_label(screen.empty_note[games_list], ui_font, "No games yet");
    render_label(screen.empty_note[levels_list], ui_font, "No level finished yet");

    // best_games is asked for at most records_rows_shown games, but best_level_runs takes no
    // limit, so the level list is trimmed here instead.
    const std::vector<GameSummary> games = best_games(records_rows_shown, path);
    screen.rows[games_list] = std::vector<RecordsRow>(games.size());
    for (size_t i = 0; i < games.size(); ++i)
        render_row(screen.rows[games_list][i], game_row_text(static_cast<int>(i) + 1, games[i]),
                   games[i].replay_path);
    std::vector<LevelBest> levels = best_level_runs(path);
    if (levels.size() > static_cast<size_t>(records_rows_shown))
        levels.resize(records_rows_shown);
    screen.rows[levels_list] = std::vector<RecordsRow>(levels.size());
    for (size_t i = 0; i < levels.size(); ++i) {
        render_row(screen.rows[levels_list][i], level_row_text(levels[i]), levels[i].replay_path);
        // Only level rows set first_level. Game rows keep 0.
        screen.rows[levels_list][i].first_level = levels[i].level_index;
    }
}

void records_screen() {
    announce_screen("records");
    // The database path is the declared default, records_database_path().
    enter_records_screen();
    run_screen(records_loop);
}
