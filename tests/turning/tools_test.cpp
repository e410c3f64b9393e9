/*
 * Tests tool handling on top of the TurningTest fixture: the contents of the tool table, moving
 * the selection between owned slots, the sounds a tool makes when it touches the wood, and
 * breaking an overheated tool. Ownership lives in progress.tool_slots and the tool in hand is
 * progress.selected_slot; setup_tool brings the simulation in line with them. No test reads the
 * HUD itself: each counts tool_changed events in the simulation's report, taking a mark just
 * before the action so that events from setup are not counted, and reads the sounds still playing
 * by replaying the report's start and stop events.
 */
#include "turning_fixture.h"

namespace {

// Adds to the fixture a count of tool-change events taken at a mark, so a test can assert how many
// events one action raised.
class ToolsTest : public TurningTest {
  protected:
    // The HUD is told of a new tool in hand by an event of the simulation: those since
    // the last mark.
    int changes_marked = 0;
    // Records how many tool_changed events the report already holds.
    void mark_tool_changes() { changes_marked = tool_changes(); }
    int new_tool_changes() const { return tool_changes() - changes_marked; }
    // The mark is taken after the level has been set up, so events raised by starting the level
    // are never counted as the test's own.
    void SetUp() override {
        TurningTest::SetUp();
        mark_tool_changes();
    }
    // Owns the tools of these table rows (slot 0 keeps Basic flat unless replaced).
    void own(std::initializer_list<int32_t> rows) {
        // Fills each row's slot without selecting it, calling setup_tool or touching its heat.
        // When two rows share a slot, the later one in the list wins.
        for (int32_t row : rows)
            progress.tool_slots[tool_table[row].slot] = &tool_table[row];
    }
};

TEST_F(ToolsTest, TheToolTable) {
    int32_t rows = 0;
    // The table ends at the first row whose description is null.
    for (const ToolSpec* t = tool_table; t->description; ++t)
        ++rows;
    EXPECT_EQ(rows, 12);
    EXPECT_STREQ(tool_table[0].name, "Basic flat");
    EXPECT_STREQ(tool_table[11].name, "Chainsaw");
    EXPECT_STREQ(tool_table[11].description, "");
    EXPECT_EQ(tool_table[4].cut_rate, 0.00003f);
    EXPECT_EQ(tool_table[10].heat_limit, 30.0f);
    EXPECT_EQ(tool_table[8].price, 3000);
    EXPECT_EQ(tool_table[5].first_level, 1);
    for (const ToolSpec* t = tool_table; t->description; ++t) {
        // Each slot must fall within 0 to slot_count - 1, so it can index progress.tool_slots;
        // each model must be below 7.
        EXPECT_GE(t->slot, 0);
        EXPECT_LT(t->slot, slot_count);
        EXPECT_LT(t->model, 7);
    }
}

TEST_F(ToolsTest, SlotSearches) {
    // One selection case: the rows owned besides Basic flat, the slot selected beforehand, the
    // selection call to make, and the slot expected afterwards.
    struct Case {
        const char* what;
        std::initializer_list<int32_t> rows; // owned besides Basic flat in slot 0
        int32_t selected;
        void (*action)(SimulationState&);
        int32_t expected;
    };
    // As the case names show, rows 2 and 10 fill slots 3 and 6 and row 11 fills slot 7. Next and
    // previous stop at the last and first owned slot instead of wrapping round. select_slot takes
    // the slot index, which is the key number minus one; an index for an empty slot, or outside
    // the slots, leaves the selection as it was.
    const Case cases[] = {
        {"next from 3 with 0, 3, 6", {2, 10}, 3, select_next_slot, 6},
        {"previous from 3 with 0, 3, 6", {2, 10}, 3, select_previous_slot, 0},
        {"next from the last owned slot", {2, 10}, 6, select_next_slot, 6},
        {"previous from the first owned slot", {2, 10}, 0, select_previous_slot, 0},
        {"next with only slot 0", {}, 0, select_next_slot, 0},
        {"next skips empty slots", {11}, 0, select_next_slot, 7},
        {"key 4 picks slot 3", {2}, 0, [](SimulationState& s) { select_slot(s, 3); }, 3},
        {"key 3 on an empty slot", {2}, 0, [](SimulationState& s) { select_slot(s, 2); }, 0},
        {"key 9 is no slot", {11}, 0, [](SimulationState& s) { select_slot(s, 8); }, 0},
        {"key 0 is no slot", {11}, 7, [](SimulationState& s) { select_slot(s, -1); }, 7},
    };
    for (const Case& c : cases) {
        // The fixture is reset by hand for each case, which also moves the mark, so cases cannot
        // leak slots or events into one another.
        SetUp();
        own(c.rows);
        progress.selected_slot = c.selected;
        // The tool is set up and the mark taken before the action, so only a change caused by the
        // action itself is counted.
        setup_tool(sim);
        mark_tool_changes();
        c.action(sim);
        EXPECT_EQ(progress.selected_slot, c.expected) << c.what;
        // Exactly one tool_changed event when the selection moves and none when it stays put.
        EXPECT_EQ(new_tool_changes(), c.expected != c.selected ? 1 : 0) << c.what;
    }
}

TEST_F(ToolsTest, NoSwitchingWhileTheToolIsThrownOff) {
    own({2, 10});
    // While the tool is thrown off, select_slot, select_next_slot and select_previous_slot all
    // leave slot 0 in hand.
    tools.tool_overheated = true;
    select_slot(sim, 3);
    select_next_slot(sim);
    select_previous_slot(sim);
    EXPECT_EQ(progress.selected_slot, 0);
}

TEST_F(ToolsTest, ASuccessfulSelectionDisengagesAndSetsUpTheTool) {
    own({1});
    engage_at(0);
    start_cutting(sim);
    // Set away from its resting value, so that the reset to 10 checked below cannot pass by
    // coincidence.
    play.tool_reach = Spring{3, 1, 3};
    select_slot(sim, 0); // the slot already in hand still counts
    EXPECT_FALSE(wood.cutting);
    EXPECT_EQ(count_playing(SimSound::cutting), 0);
    EXPECT_EQ(new_tool_changes(), 1);
    EXPECT_EQ(play.tool_reach.value, 10.0f);
    EXPECT_EQ(play.tool_reach.target, 10.0f);

    select_slot(sim, 2);
    // Once row 1's tool is in slot 2 and selected, blade_edge holds that tool's edge.
    EXPECT_NEAR(tools.blade_edge[7], -0.0995f, 5e-5); // the curve's edge is in hand
}

// The contact sound depends on the tool: rows 0 and 11 sound cutting, row 10 lightsaber_hit and
// row 4 sanding. Each starts with loops set to -1, and stopping the cut must leave none of the
// three playing.
TEST_F(ToolsTest, ContactSoundsBySlot) {
    struct Case {
        int32_t row;
        SimSound sound;
    };
    const Case cases[] = {{0, SimSound::cutting},
                          {10, SimSound::lightsaber_hit},
                          {4, SimSound::sanding},
                          {11, SimSound::cutting}};
    for (const Case& c : cases) {
        // Resets for each case, so the sounds of one tool cannot leak into the next case's replay.
        SetUp();
        hold_tool(c.row);
        start_cutting(sim);
        EXPECT_TRUE(wood.cutting);
        const SimEvent* p = find_playing(c.sound);
        ASSERT_NE(p, nullptr) << tool_table[c.row].name;
        EXPECT_EQ(p->loops, -1);
        stop_cutting(sim);
        EXPECT_FALSE(wood.cutting);
        EXPECT_EQ(count_playing(SimSound::cutting) + count_playing(SimSound::sanding) +
                      count_playing(SimSound::lightsaber_hit),
                  0);
    }
}

// The hum starts once when the lightsaber is picked, is not doubled when it is picked again,
// survives the start and stop of a cut, and ends when another slot is picked.
TEST_F(ToolsTest, TheLightsaberHumsWhileInHand) {
    own({10});
    select_slot(sim, 6);
    ASSERT_EQ(count_playing(SimSound::lightsaber_always), 1);
    EXPECT_EQ(find_playing(SimSound::lightsaber_always)->loops, -1);
    select_slot(sim, 6); // picked again: still one hum
    EXPECT_EQ(count_playing(SimSound::lightsaber_always), 1);
    start_cutting(sim);
    stop_cutting(sim); // the hum is not a contact sound
    EXPECT_EQ(count_playing(SimSound::lightsaber_always), 1);
    select_slot(sim, 0);
    EXPECT_EQ(count_playing(SimSound::lightsaber_always), 0);
}

TEST_F(ToolsTest, SetupToolLeavesTheContactSoundsAlone) {
    start_cutting(sim);
    // setup_tool clears the cutting flag but sends no stop event, so the cutting sound that was
    // started keeps playing.
    setup_tool(sim);
    EXPECT_FALSE(wood.cutting);
    EXPECT_EQ(count_playing(SimSound::cutting), 1);
}

// An overheated tool in slot 3 breaks: the slot is emptied, the selection falls back to slot 0,
// one change event is raised and the overheat state is cleared, while the level goes on.
TEST_F(ToolsTest, BreakingMovesToTheFirstOwnedTool) {
    own({2, 10});
    progress.selected_slot = 3;
    tools.tool_overheated = true;
    tools.overheat_timer = 3.1f;
    tools.tool_heat[3] = 5.5f;
    break_overheated_tool(sim);
    EXPECT_EQ(progress.tool_slots[3], nullptr);
    EXPECT_EQ(progress.selected_slot, 0);
    EXPECT_EQ(new_tool_changes(), 1);
    EXPECT_FALSE(tools.tool_overheated);
    EXPECT_EQ(tools.overheat_timer, 0.0f);
    EXPECT_EQ(tools.tool_heat[3], 5.5f); // the empty slot keeps its heat
    EXPECT_FALSE(progress.level_over);
}

TEST_F(ToolsTest, ACooledToolDoesNotBreak) {
    // Replaced in the shop while thrown off: the new tool is cold.
    tools.tool_overheated = true;
    // A cold tool in the overheated slot does not break; only the overheat flag is cleared.
    tools.tool_heat[0] = 0;
    break_overheated_tool(sim);
    EXPECT_EQ(progress.tool_slots[0], &tool_table[0]);
    EXPECT_FALSE(tools.tool_overheated);
}

TEST_F(ToolsTest, BreakingTheLastToolEndsTheLevel) {
    hold_tool(3); // Strong flat, the only tool
    progress.piece_scores[0] = 700;
    tools.tool_overheated = true;
    tools.tool_heat[0] = 10.5f;
    // Marked again because hold_tool set up the tool after SetUp's mark.
    mark_tool_changes();
    break_overheated_tool(sim);
    EXPECT_TRUE(progress.level_over);
    // Breaking the only tool ends the level, sets the piece's score of 700 to zero, puts Basic
    // flat back in slot 0 and raises no tool-change event.
    EXPECT_EQ(progress.piece_scores[0], 0);
    EXPECT_EQ(progress.tool_slots[0], &tool_table[0]); // Basic flat handed back
    EXPECT_EQ(progress.selected_slot, 0);
    EXPECT_EQ(new_tool_changes(), 0);
}

} // namespace
