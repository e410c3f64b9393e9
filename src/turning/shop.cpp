/*
 * Decides what the shop sells and carries out purchases. offered_tools walks the tool table in
 * order, and buy_tool checks that offer and the money before it changes the slots, the money and
 * the slot heat. cards_need_render keeps a copy of the slots, so the tool cards are rendered again
 * only after the slots change.
 */
#include "turning/shop.h"

#include "base/format.h"
#include "turning/progress.h"
#include "turning/simulation_state.h"

#include <algorithm>

namespace {
// Position of a row in the tool table.
int32_t table_index(const ToolSpec* tool) {
    // Pointer difference, so `tool` must point into tool_table.
    return static_cast<int32_t>(tool - tool_table);
}

// The walk's test for one row, given that the level has reached it.
bool slot_takes(int32_t row, const ToolSpec* const slots[slot_count]) {
    const ToolSpec* owned = slots[tool_table[row].slot];
    // With row 3 in the slot, rows up to 3 of that slot are refused and row 5 is offered. Row 3
    // itself fails because its index is not below the row, so a purchase is never offered again.
    return !owned || table_index(owned) < row;
}
} // namespace

ShopOffer offered_tools(int32_t level_index, const ToolSpec* const slots[slot_count]) {
    ShopOffer offer;
    // The walk ends at the row with a null description, the end of the table.
    for (int32_t row = 0; tool_table[row].description; ++row) {
        if (tool_table[row].first_level > level_index)
            break;
        if (slot_takes(row, slots))
            offer.rows[offer.count++] = row;
    }
    return offer;
}

bool tool_offered(int32_t row, int32_t level_index, const ToolSpec* const slots[slot_count]) {
    const ShopOffer offer = offered_tools(level_index, slots);
    return std::find(offer.rows, offer.rows + offer.count, row) != offer.rows + offer.count;
}

bool can_afford(const ToolSpec& tool, int32_t money) {
    return tool.price <= money;
}

bool buy_tool(SimulationState& sim, int32_t row) {
    if (!tool_offered(row, sim.progress.level_index, sim.progress.tool_slots))
        return false;
    const ToolSpec& tool = tool_table[row];
    if (!can_afford(tool, sim.progress.money))
        return false;
    sim.progress.money -= tool.price;
    sim.progress.tool_slots[tool.slot] = &tool;
    // The heat belongs to the slot, so it is reset for the newly bought tool.
    sim.tools.tool_heat[tool.slot] = 0;
    return true;
}

std::string tool_card_text(const ToolSpec& tool, const ToolSpec* const slots[slot_count]) {
    const ToolSpec* owned = slots[tool.slot];
    return format_string("%s\n\n%s\n\nPrice: %d\nReplaces: %s", tool.name, tool.description,
                         tool.price, owned ? owned->name : "(none)");
}

bool cards_need_render(ShopCardSlots& cards, const ToolSpec* const slots[slot_count]) {
    // Compares pointers, so the same tool in every slot counts as unchanged.
    if (cards.rendered && std::equal(slots, slots + slot_count, cards.slots))
        return false;
    std::copy(slots, slots + slot_count, cards.slots);
    cards.rendered = true;
    return true;
}

float clamp_shop_scroll(float scroll, int32_t count) {
    if (count <= 0)
        return 0;
    // Three offers give a range of -1 to 1; a single offer pins the scroll at 0.
    const float lowest = (1 - count) * 0.5f;
    const float highest = (count - 1) * 0.5f;
    if (scroll < lowest)
        scroll = lowest;
    if (scroll > highest)
        scroll = highest;
    return scroll;
}
