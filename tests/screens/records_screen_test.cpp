// The Records screen's lists, what a click on a row does, and where the records and the
// results' personal best stand at every window size.

#include "platform/window.h"
#include "scene/hud_layout.h"
#include "screens/main_menu.h"
#include "screens/records_screen.h"
#include "screens/results_best.h"
#include "screens/widgets.h"
#include "screens_fixture.h"
#include "support/files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

std::vector<std::string> played; // each replay shown, with the level it was shown from
std::string play_for_test(const std::string& path, int first_level) {
    played.push_back(path + " from " + std::to_string(first_level));
    return "";
}

class RecordsScreenTest : public ScreensTest {
  protected:
    void SetUp() override {
        ScreensTest::SetUp();
        records_state = RecordsScreenState{};
        personal_best_line = PersonalBestLine{};
        played.clear();
        records_hooks.play_replay = play_for_test;
    }
    void TearDown() override {
        records_hooks = RecordsHooks{};
        ScreensTest::TearDown();
    }
    static int centre_x(const Rect& r) { return r.x + r.width / 2; }
    static int centre_y(const Rect& r) { return r.y + r.height / 2; }

    TempDir dir;
    std::string database = dir.file("records.sqlite");
};

TEST_F(RecordsScreenTest, AnEmptyHistoryListsNothingAndAClickPlaysNothing) {
    enter_records_screen(database);
    EXPECT_TRUE(records_state.rows[games_list].empty());
    EXPECT_TRUE(records_state.rows[levels_list].empty());
    EXPECT_GT(records_state.empty_note[games_list].width, 1); // "No games yet"
    records_loop.event(left_press(centre_x(records_row_area(games_list, 0)),
                                  centre_y(records_row_area(games_list, 0))));
    EXPECT_TRUE(played.empty());
    EXPECT_FALSE(records_loop.done());
    records_loop.draw();
}

// Three games: one whose replay is there, one whose replay went missing, one that kept
// none. Only the first plays on a click; the others say why and stay put.
TEST_F(RecordsScreenTest, OnlyARowWhoseReplayIsThereIsPlayed) {
    const std::string kept = dir.file("kept.kvr");
    write_file(kept, "a replay");
    struct Game {
        int32_t money;
        std::string replay;
        const char* note;
    };
    const Game games[] = {
        {900, kept, ""}, {800, dir.file("gone.kvr"), "(replay missing)"}, {700, "", "(no replay)"}};
    for (const Game& g : games) {
        const int64_t id = record_game_start(1000, database);
        ASSERT_TRUE(record_level(id, {0, g.money, g.money, true}, database));
        if (g.replay == kept) { // the only game that finished level 2
            ASSERT_TRUE(record_level(id, {1, 300, g.money + 300, false}, database));
        }
        ASSERT_TRUE(record_game(id, {GameOutcome::finished, g.money, 1, g.replay}, database));
    }
    enter_records_screen(database);
    const std::vector<RecordsRow>& rows = records_state.rows[games_list];
    ASSERT_EQ(rows.size(), 3u);
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].text);
        EXPECT_EQ(rows[i].text.rfind(std::to_string(i + 1) + ".  ", 0), 0u);
        EXPECT_NE(rows[i].text.find("money " + std::to_string(games[i].money)), std::string::npos);
        const std::string note = games[i].note;
        if (note.empty())
            EXPECT_EQ(rows[i].text.find('('), std::string::npos);
        else
            EXPECT_EQ(rows[i].text.substr(rows[i].text.size() - note.size()), note);
    }
    // The first level's best is the 900 run, with its replay.
    ASSERT_EQ(records_state.rows[levels_list].size(), 2u);
    EXPECT_EQ(records_state.rows[levels_list][0].text.rfind("Level 1   900   passed", 0), 0u);
    EXPECT_EQ(records_state.rows[levels_list][0].replay, kept);

    for (int row : {2, 1}) {
        const Rect r = records_row_area(games_list, row);
        records_loop.event(left_press(centre_x(r), centre_y(r)));
    }
    EXPECT_TRUE(played.empty());
    const Rect first = records_row_area(games_list, 0);
    records_loop.event(left_press(first.x, centre_y(first))); // on its edge: nothing
    EXPECT_TRUE(played.empty());
    records_loop.event(left_press(centre_x(first), centre_y(first)));
    // A level's row shows its game from that level on.
    const Rect level = records_row_area(levels_list, 1);
    records_loop.event(left_press(centre_x(level), centre_y(level)));
    EXPECT_EQ(played, (std::vector<std::string>{kept + " from 0", kept + " from 1"}));
    // Back from the replays, the screen still lists the same database.
    EXPECT_EQ(records_state.rows[games_list].size(), 3u);
    EXPECT_FALSE(records_loop.done());
    records_loop.draw();

    records_loop.event(key_press(SDLK_ESCAPE));
    EXPECT_TRUE(records_loop.done());
    enter_records_screen(database);
    records_loop.event(left_press(60, 740)); // back
    EXPECT_TRUE(records_loop.done());
}

// A replay that cannot be shown (damaged, say) leaves the reason under the lists.
TEST_F(RecordsScreenTest, AReplayThatCannotBeShownSaysWhy) {
    const std::string kept = dir.file("kept.kvr");
    write_file(kept, "not a replay");
    const int64_t id = record_game_start(1000, database);
    ASSERT_TRUE(record_game(id, {GameOutcome::left, 5, 1, kept}, database));
    records_hooks.play_replay = [](const std::string&, int) {
        return std::string("replay kept.kvr: damaged");
    };
    enter_records_screen(database);
    const Rect first = records_row_area(games_list, 0);
    records_loop.event(left_press(centre_x(first), centre_y(first)));
    EXPECT_GT(records_state.status.width, 1);
    EXPECT_FALSE(records_loop.done());
}

TEST(PersonalBest, NewBestOnlyWhenARunBeatsAnEarlierBest) {
    struct Case {
        std::optional<int32_t> before;
        int32_t money;
        bool new_best;
    };
    const Case cases[] = {{std::nullopt, 500, false}, {std::nullopt, 0, false}, {400, 500, true},
                          {500, 500, false},          {600, 500, false},        {0, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.before.value_or(-1)) + " then " + std::to_string(c.money));
        EXPECT_EQ(beats_best(c.before, c.money), c.new_best);
    }
}

bool on_screen(const Rect& r) {
    return r.x >= 0 && r.y >= 0 && r.right() <= screen_width && r.bottom() <= screen_height;
}
bool overlap(const Rect& a, const Rect& b) {
    return a.x < b.right() && b.x < a.right() && a.y < b.bottom() && b.y < a.bottom();
}

// The records' lists, their panels and the note under them lie on the screen, clear of the
// title and the back button and of each other; the personal best stands on the results
// screen right of the level's total and clear of the corner controls and the title.
TEST_F(RecordsScreenTest, LayoutAtEverySize) {
    const Rect title{10, 10, 256, 64};
    for (const auto& [w, h] : {std::pair{640, 480}, {1024, 768}, {1920, 1080}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        resize_screen(w, h);
        records_state.rows[games_list].resize(records_rows_shown);
        records_state.rows[levels_list].resize(records_rows_shown);
        for (int list = 0; list < records_list_count; ++list) {
            const Rect panel = records_panel_area(list);
            EXPECT_TRUE(on_screen(panel));
            EXPECT_FALSE(overlap(panel, title));
            EXPECT_FALSE(overlap(panel, back_button_area()));
            EXPECT_FALSE(overlap(panel, records_panel_area(1 - list)));
            EXPECT_GE(records_heading_area(list).width, 290);
            for (int row = 0; row < records_rows_shown; ++row) {
                const Rect r = records_row_area(list, row);
                EXPECT_TRUE(on_screen(r));
                EXPECT_LE(r.bottom(), panel.bottom());
                if (row > 0) {
                    EXPECT_EQ(r.y, records_row_area(list, row - 1).bottom());
                }
            }
        }
        const Rect note = records_note_area();
        EXPECT_TRUE(on_screen(note));
        EXPECT_FALSE(overlap(note, back_button_area()));
        EXPECT_GE(note.y, records_panel_area(games_list).bottom());

        const Rect best = personal_best_area();
        EXPECT_TRUE(on_screen(best));
        EXPECT_GE(best.x, w / 2); // the total's six digits end in the middle
        for (const Rect& other :
             {title, continue_button_area(), money_counter_area(), back_button_area()})
            EXPECT_FALSE(overlap(best, other));
        // The menu's seven buttons fit under the logo.
        main_menu_loop.draw();
        const Rect logo{10, 10, main_menu_state.logo.width, main_menu_state.logo.height};
        for (int i = 0; i < menu_button_count; ++i) {
            EXPECT_TRUE(on_screen(menu_button_area(i)));
            EXPECT_FALSE(overlap(menu_button_area(i), logo)) << "button " << i;
        }
    }
}

} // namespace
