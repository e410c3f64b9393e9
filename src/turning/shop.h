#pragma once

#include "turning/tools.h"

#include <cstdint>
#include <iterator>
#include <string>

struct SimulationState;

// The shop's rules: which tools are for sale, what buying one does, and how far the row
// of offers scrolls. The shop screen draws and clicks; everything it decides is here.

// The most tools the shop can hold: one column and one hover spring per row of the tool
// table.
constexpr int32_t max_shop_tools = 20;
static_assert(std::size(tool_table) - 1 <= max_shop_tools,
              "every row of the tool table needs a shop column");

// The tools on sale, by tool-table index, in table order.
struct ShopOffer {
    int32_t rows[max_shop_tools] = {};
    int32_t count = 0;
};

// The tools of one slot form a ladder: a row is on sale while its slot is empty or holds
// an earlier row of the table. The walk stops at the first row the level has not reached
// yet, so nothing after it is on sale either.
ShopOffer offered_tools(int32_t level_index, const ToolSpec* const slots[slot_count]);

// Whether the row at this table index is on sale (as offered_tools decides).
bool tool_offered(int32_t row, int32_t level_index, const ToolSpec* const slots[slot_count]);

// Whether the player's money pays for the tool.
bool can_afford(const ToolSpec& tool, int32_t money);

// Buys the tool at this table index when it is on sale at the current level and the money
// pays for it: the money drops by exactly the price, the tool goes into its slot (the
// tool there is gone) and that slot's heat is 0. The selected slot stays. Returns whether
// the purchase happened; a tool no longer on sale (bought already) is never charged again.
bool buy_tool(SimulationState& sim, int32_t row);

// The text card of a tool: name, description, price and the tool it would replace (the
// one now in its slot, or "(none)").
std::string tool_card_text(const ToolSpec& tool, const ToolSpec* const slots[slot_count]);

// The tool slots the cards were last rendered from. The cards go stale whenever the slots
// change: a purchase, or a tool that broke in play since the last visit.
struct ShopCardSlots {
    bool rendered = false;
    const ToolSpec* slots[slot_count] = {};
};

// Whether the cards must be rendered again for these slots; if so, remembers the slots as
// the ones they are now rendered from.
bool cards_need_render(ShopCardSlots& cards, const ToolSpec* const slots[slot_count]);

// The scroll position of the row of offers, in columns, held so that neither end of the
// row moves past the middle of the screen: [(1 - count) / 2, (count - 1) / 2]. With
// nothing on sale the row stays centred.
float clamp_shop_scroll(float scroll, int32_t count);
