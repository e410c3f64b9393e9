/*
 * Checks what the tool shop offers, sells and shows. Ownership lives in progress.tool_slots:
 * own_only rewrites it from table rows, and the offer, purchase, card and render checks all read
 * it, so each case sets the slots first. A row is on sale only once the level reaches it and while
 * its slot holds no rung at or above it. Buying charges the price, fills the slot and zeroes that
 * slot's heat. Card text names the slot's present tool, card rendering follows slot changes, and
 * scroll clamping depends on the offer count.
 */
#include "turning/shop.h"
#include "turning_fixture.h"

#include <climits>
#include <string>
#include <vector>

namespace {

// Row numbers of the tool table, as the shop lists them.
enum : int32_t {
    // basic_flat and strong_flat share slot 0, and basic_curve and ultimate_curve share slot 2, as
    // the purchase tests show.
    basic_flat = 0,
    basic_curve = 1,
    basic_wide_flat = 2,
    strong_flat = 3,
    sanding_hand = 4,
    basic_sharp = 5,
    ultimate_flat = 6,
    ultimate_curve = 7,
    samurais_revenge = 8,
    jedis_hand = 9,
    lightsaber = 10,
    chainsaw = 11,
};

class ShopTest : public TurningTest {
  protected:
    // Owns exactly the tools of these table rows.
    void own_only(std::initializer_list<int32_t> rows) {
        // Clearing every slot first leaves any row not listed unowned; of two listed rows sharing
        // a slot, the later one wins.
        for (auto& slot : progress.tool_slots)
            slot = nullptr;
        for (int32_t row : rows)
            progress.tool_slots[tool_table[row].slot] = &tool_table[row];
    }
    // Copies the offer into a vector for comparison; the cases expect rows in ascending order.
    std::vector<int32_t> offered(int32_t level_index) {
        const ShopOffer offer = offered_tools(level_index, progress.tool_slots);
        return std::vector<int32_t>(offer.rows, offer.rows + offer.count);
    }
};

TEST_F(ShopTest, OfferedToolsByLevelAndSlots) {
    struct Case {
        const char* what;
        int32_t level_index;
        std::initializer_list<int32_t> owned;
        std::vector<int32_t> expected;
    };
    // For example, at level 0 nothing owned offers rows 0..4, while owning basic_flat hides row 0.
    // Level 5 offers the same list as level 3.
    const Case cases[] = {
        {"a new game: the flat chisel's own rung is hidden",
         0,
         {basic_flat},
         {basic_curve, basic_wide_flat, strong_flat, sanding_hand}},
        {"nothing owned: the first level's five tools", 0, {}, {0, 1, 2, 3, 4}},
        {"the second level adds the sharp chisel",
         1,
         {basic_flat},
         {basic_curve, basic_wide_flat, strong_flat, sanding_hand, basic_sharp}},
        {"the third level adds the ultimate chisels",
         2,
         {basic_flat},
         {basic_curve, basic_wide_flat, strong_flat, sanding_hand, basic_sharp, ultimate_flat,
          ultimate_curve}},
        {"from the fourth level on, the whole table",
         3,
         {basic_flat},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {"a level past the table's last first_level",
         5,
         {basic_flat},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {"owning a rung hides it and every rung below it",
         3,
         {strong_flat, ultimate_curve, jedis_hand},
         {basic_wide_flat, basic_sharp, ultimate_flat, samurais_revenge, lightsaber, chainsaw}},
        {"a lower rung owned leaves the higher ones on sale",
         3,
         {basic_flat, basic_curve, basic_wide_flat, sanding_hand},
         {strong_flat, basic_sharp, ultimate_flat, ultimate_curve, samurais_revenge, jedis_hand,
          lightsaber, chainsaw}},
        {"every top rung owned: nothing left",
         3,
         {strong_flat, ultimate_flat, ultimate_curve, samurais_revenge, basic_sharp, jedis_hand,
          lightsaber, chainsaw},
         {}},
        {"a tool the level has not reached stays hidden though its slot is empty",
         0,
         {strong_flat, basic_curve, basic_wide_flat, sanding_hand},
         {}},
    };
    for (const Case& c : cases) {
        own_only(c.owned);
        EXPECT_EQ(offered(c.level_index), c.expected) << c.what;
        // Every one of the 12 rows is also checked with tool_offered, so the single-row test
        // agrees with the listed offer.
        for (int32_t row = 0; row < 12; ++row) {
            const bool listed =
                std::find(c.expected.begin(), c.expected.end(), row) != c.expected.end();
            EXPECT_EQ(tool_offered(row, c.level_index, progress.tool_slots), listed)
                << c.what << ", row " << row;
        }
    }
}

TEST_F(ShopTest, BuyingTakesThePriceAndFillsTheSlot) {
    struct Case {
        const char* what;
        int32_t level_index;
        int32_t money;
        std::initializer_list<int32_t> owned;
        int32_t row;
        bool bought;
        int32_t money_after;
    };
    // Worked prices: 5000 less basic_curve leaves 4500, so it costs 500. Strong_flat takes exactly
    // 2000, and 1999 is refused. From INT32_MAX the chainsaw's 5000 leaves INT32_MAX - 5000.
    const Case cases[] = {
        {"exactly the price", 0, 2000, {basic_flat}, strong_flat, true, 0},
        {"more than the price", 0, 5000, {basic_flat}, basic_curve, true, 4500},
        {"one short of the price", 0, 1999, {basic_flat}, strong_flat, false, 1999},
        {"1000 money and a 2000 chisel", 0, 1000, {basic_flat}, strong_flat, false, 1000},
        {"into an empty slot", 3, 5000, {basic_flat}, lightsaber, true, 0},
        {"at the top of the money range",
         3,
         INT32_MAX,
         {basic_flat},
         chainsaw,
         true,
         INT32_MAX - 5000},
        {"a tool the level has not reached", 0, 10000, {basic_flat}, lightsaber, false, 10000},
        {"the rung already owned", 0, 10000, {basic_flat}, basic_flat, false, 10000},
        {"a rung below the owned one", 2, 10000, {ultimate_curve}, basic_curve, false, 10000},
        {"negative money", 0, -50, {basic_flat}, basic_curve, false, -50},
    };
    for (const Case& c : cases) {
        // SetUp runs again so one case's purchase does not leak into the next.
        SetUp();
        own_only(c.owned);
        progress.level_index = c.level_index;
        progress.money = c.money;
        progress.selected_slot = 0;
        const ToolSpec& tool = tool_table[c.row];
        // On a refused purchase the slot must still hold this tool.
        const ToolSpec* before = progress.tool_slots[tool.slot];
        // Heat 4 in every slot, so only the bought tool's slot should drop to 0.
        for (float& heat : tools.tool_heat)
            heat = 4;

        EXPECT_EQ(buy_tool(sim, c.row), c.bought) << c.what;
        EXPECT_EQ(progress.money, c.money_after) << c.what;
        EXPECT_EQ(progress.tool_slots[tool.slot], c.bought ? &tool : before) << c.what;
        for (int32_t slot = 0; slot < slot_count; ++slot)
            EXPECT_EQ(tools.tool_heat[slot], c.bought && slot == tool.slot ? 0.0f : 4.0f)
                << c.what << ", slot " << slot;
        // A purchase never changes the selected slot.
        EXPECT_EQ(progress.selected_slot, 0) << c.what;
    }
}

TEST_F(ShopTest, APurchaseHidesItsLadderAndIsNeverChargedTwice) {
    progress.level_index = 2;
    progress.money = 10000;
    // 10000 less 2000 for ultimate_curve, and its slot's lower rung, basic_curve, disappears from
    // sale with it.
    ASSERT_TRUE(buy_tool(sim, ultimate_curve));
    EXPECT_FALSE(tool_offered(ultimate_curve, 2, progress.tool_slots));
    EXPECT_FALSE(tool_offered(basic_curve, 2, progress.tool_slots));
    EXPECT_EQ(progress.money, 8000);

    // The same click again, and the lower rung of the same slot: neither is charged.
    EXPECT_FALSE(buy_tool(sim, ultimate_curve));
    // basic_curve is the lower rung of slot 2, now held by ultimate_curve, so buying it is refused
    // and not charged.
    EXPECT_FALSE(buy_tool(sim, basic_curve));
    EXPECT_EQ(progress.money, 8000);
    EXPECT_EQ(progress.tool_slots[2], &tool_table[ultimate_curve]);

    // Climbing the flat ladder: the strong chisel replaces the basic one, and neither is
    // on sale afterwards.
    ASSERT_TRUE(buy_tool(sim, strong_flat));
    EXPECT_EQ(progress.money, 6000);
    EXPECT_EQ(progress.tool_slots[0], &tool_table[strong_flat]);
    EXPECT_FALSE(tool_offered(basic_flat, 2, progress.tool_slots));
    EXPECT_FALSE(buy_tool(sim, strong_flat));
    EXPECT_EQ(progress.money, 6000);
}

TEST_F(ShopTest, ABrokenToolGoesBackOnSale) {
    progress.level_index = 0;
    progress.money = 4000;
    ASSERT_TRUE(buy_tool(sim, strong_flat));
    // own_only clears slot 0, so at level 0 the flat ladder is on sale again from its bottom rung.
    own_only({basic_curve}); // the strong chisel broke, and with it slot 0 emptied
    progress.money = 4000;
    EXPECT_TRUE(tool_offered(basic_flat, 0, progress.tool_slots));
    // The strong chisel sells again at its full 2000.
    EXPECT_TRUE(buy_tool(sim, strong_flat));
    EXPECT_EQ(progress.money, 2000);
}

// A card reads name, blank line, description, blank line, price and the tool now in the slot, or
// "(none)". The chainsaw's empty description leaves four newlines in a row.
TEST_F(ShopTest, TheCardNamesTheToolItReplaces) {
    const std::string ultimate_curve_card =
        "Ultimate curve\n\nImproved version of the curved chisel\nthat can last higher "
        "temperatures.\n\nPrice: 2000\nReplaces: ";
    progress.level_index = 2;
    progress.money = 10000;
    own_only({basic_flat});

    // Only basic_flat is owned, so the curve slot is still empty.
    EXPECT_EQ(tool_card_text(tool_table[ultimate_curve], progress.tool_slots),
              ultimate_curve_card + "(none)");
    EXPECT_EQ(tool_card_text(tool_table[strong_flat], progress.tool_slots),
              "Strong flat\n\nStronger flat-headed chisel.\n\nPrice: 2000\nReplaces: Basic flat");
    EXPECT_EQ(tool_card_text(tool_table[chainsaw], progress.tool_slots),
              "Chainsaw\n\n\n\nPrice: 5000\nReplaces: (none)");

    // After a purchase the card names the tool bought.
    ASSERT_TRUE(buy_tool(sim, basic_curve));
    EXPECT_EQ(tool_card_text(tool_table[ultimate_curve], progress.tool_slots),
              ultimate_curve_card + "Basic curve");

    // After a break the slot is empty again.
    progress.tool_slots[tool_table[basic_curve].slot] = nullptr;
    EXPECT_EQ(tool_card_text(tool_table[ultimate_curve], progress.tool_slots),
              ultimate_curve_card + "(none)");
}

// cards_need_render compares the slots with what cards last recorded, so only a real change
// between calls asks for a render.
TEST_F(ShopTest, CardsRenderAgainWheneverTheSlotsChange) {
    ShopCardSlots cards;
    progress.level_index = 0;
    progress.money = 10000;
    struct Step {
        const char* what;
        // The change runs before each check. Captureless lambdas convert to this function pointer.
        void (*change)(SimulationState&);
        bool render;
    };
    const Step steps[] = {
        {"first visit", [](SimulationState&) {}, true},
        {"nothing changed", [](SimulationState&) {}, false},
        {"a purchase", [](SimulationState& s) { buy_tool(s, basic_curve); }, true},
        {"the frame after it", [](SimulationState&) {}, false},
        {"a purchase refused", [](SimulationState& s) { buy_tool(s, basic_curve); }, false},
        {"a tool broke in play", [](SimulationState& s) { s.progress.tool_slots[2] = nullptr; },
         true},
        {"the next visit", [](SimulationState&) {}, false},
        {"the last tool broke and the flat chisel came back",
         [](SimulationState& s) {
             // Emptying and refilling slot 0 within one step leaves the slots as they were, so no
             // render follows: only the state at call time counts.
             s.progress.tool_slots[0] = nullptr;
             s.progress.tool_slots[0] = &tool_table[basic_flat];
         },
         false},
        {"the flat chisel replaced by the strong one",
         [](SimulationState& s) { buy_tool(s, strong_flat); }, true},
    };
    for (const Step& step : steps) {
        step.change(sim);
        EXPECT_EQ(cards_need_render(cards, progress.tool_slots), step.render) << step.what;
    }
}

// Scroll is held within ±(count - 1) / 2, e.g. ±1.5 for 4 offers and ±5 for 11; with 0 or 1 offer
// it is pinned at 0.
TEST_F(ShopTest, ScrollLimits) {
    struct Case {
        int32_t count;
        float scroll;
        float expected;
    };
    const Case cases[] = {
        {1, 0.0f, 0.0f},   {1, 0.7f, 0.0f},   {1, -3.0f, 0.0f},   {2, -1.0f, -0.5f},
        {2, 0.25f, 0.25f}, {4, -2.0f, -1.5f}, {4, 2.0f, 1.5f},    {4, 0.3f, 0.3f},
        {4, -1.5f, -1.5f}, {4, 1.5f, 1.5f},   {11, -6.0f, -5.0f}, {11, 9.0f, 5.0f},
        {0, 0.4f, 0.0f},   {0, -2.0f, 0.0f},
    };
    // Exact float equality: values already in range must come back unchanged.
    for (const Case& c : cases)
        EXPECT_EQ(clamp_shop_scroll(c.scroll, c.count), c.expected)
            << c.count << " offers, scroll " << c.scroll;
}

} // namespace
