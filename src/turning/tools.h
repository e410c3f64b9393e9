#pragma once

#include "turning/profile.h"

#include <cstdint>
#include <iterator>

struct SimulationState;

// One row of the tool table. Every tool belongs to one slot, and a better tool of the
// same slot replaces the worse one when bought. A null description ends the table.
struct ToolSpec {
    int32_t slot;            // 0..7, also the index of its blade shape
    const char* name;        // HUD label and shop
    const char* description; // shop text, lines separated by '\n'
    int32_t model;           // 3-D model and HUD icon, 0..6
    float cut_rate;          // advance = dt * spin * cut_rate
    float heat_limit;        // overheats above this
    int32_t price;
    int32_t first_level; // offered in the shop from this level index on
};

constexpr int32_t slot_count = 8;
constexpr int32_t lightsaber_slot = 6;
constexpr int32_t sanding_slot = 5;

inline constexpr ToolSpec tool_table[] = {
    {0, "Basic flat", "A basic chisel for amateurs.", 0, 0.0001f, 5, 100, 0},
    {2, "Basic curve", "Curved chisel for rounded shapes.", 0, 0.0001f, 5, 500, 0},
    {3, "Basic wide flat", "A wider version of the flat\nchisel.", 0, 0.0001f, 5, 500, 0},
    {0, "Strong flat", "Stronger flat-headed chisel.", 1, 0.0001f, 10, 2000, 0},
    {5, "Sanding hand", "A special hand to smooth out edges.\nPerfect for the small final touches.",
     5, 0.00003f, 5, 1000, 0},
    {4, "Basic sharp", "Sharp-shaped chisel for\nmaking sharp grooves.", 0, 0.0001f, 5, 1000, 1},
    {1, "Ultimate flat", "The best flat-headed chisel\nthere is.", 2, 0.0002f, 15, 2000, 2},
    {2, "Ultimate curve",
     "Improved version of the curved chisel\nthat can last higher temperatures.", 2, 0.0002f, 15,
     2000, 2},
    {3, "Samurai's revenge", "The carving tool of the ancient\nchinese. Extremely high quality.", 3,
     0.0003f, 15, 3000, 3},
    {5, "Jedi's hand",
     "The second best friend of a Jedi.\nExcellent for smoothing out sharp\nedges. Faster and "
     "more resistant.",
     5, 0.0001f, 10, 3000, 3},
    {6, "Lightsaber",
     "The best friend of a Jedi!\nSuitable for making large holes\nfast! May the force be with "
     "you.",
     4, 0.0005f, 30, 5000, 3},
    {7, "Chainsaw", "", 6, 0.0005f, 30, 5000, 3},
    {0, nullptr, nullptr, 0, 0, 0, 0, 0},
};
static_assert(std::size(tool_table) == 13, "twelve tools and the end row");

// 3-D model and HUD icon of each tool model index.
inline constexpr const char* tool_model_files[] = {"basic.obj",   "pro.obj",        "ultimate.obj",
                                                   "scifi.obj",   "lightsaber.obj", "deadhand.obj",
                                                   "chainsaw.obj"};
inline constexpr const char* tool_icon_files[] = {
    "basic_icon.png",      "pro_icon.png",  "ultimate_icon.png",  "scifi_icon.png",
    "lightsaber_icon.png", "hand_icon.png", "lightsaber_icon.png"};
static_assert(std::size(tool_model_files) == 7 && std::size(tool_icon_files) == 7);

// The edge of a slot's blade, carved from segments like a target.
struct BladeShape {
    const ProfileSegment* segments;
    int32_t width; // slices
    bool sanding;  // sands towards the local mean instead of cutting
};

constexpr int32_t max_blade_width = 30;

namespace blade_segments {
inline constexpr ProfileSegment flat[] = {end_of_segments};
inline constexpr ProfileSegment curve[] = {{sine_bump, 0, 15, 0.0f, -0.1f}, end_of_segments};
inline constexpr ProfileSegment sharp[] = {
    {ramp, 0, 8, 0.0f, -0.1f}, {ramp, 8, 15, -0.1f, 0.0f}, end_of_segments};
inline constexpr ProfileSegment lightsaber[] = {{sine_bump, 0, 30, 0.0f, -0.2f}, end_of_segments};
} // namespace blade_segments

// Blade shapes by slot.
inline constexpr BladeShape blade_shapes[] = {
    {blade_segments::flat, 15, false},       {blade_segments::flat, 15, false},
    {blade_segments::curve, 15, false},      {blade_segments::flat, 30, false},
    {blade_segments::sharp, 15, false},      {blade_segments::flat, 30, true},
    {blade_segments::lightsaber, 30, false}, {blade_segments::flat, 5, false},
};
static_assert(std::size(blade_shapes) == slot_count);

// Heat and the thrown-off state of the tools.
struct ToolState {
    float tool_heat[slot_count] = {};
    float blade_edge[max_blade_width] = {}; // selected blade, one offset per blade slice
    bool tool_overheated = false;
    float overheat_timer = 0;
    bool heat_warned = false; // the warning of the tool in hand has sounded since it was cool
};

// From this share of its limit on, a tool's heat is a warning: the HUD's bar blinks and a
// sound plays once, so that the player can let go before it breaks.
constexpr float heat_warning_share = 0.8f;
// The warning sounds again once the tool has cooled below this share.
constexpr float heat_rearm_share = 0.7f;
constexpr bool heat_warning_due(float heat, float limit) {
    return heat >= heat_warning_share * limit;
}

// out[0..width-1]: 0 with the shape's segments carved in.
void build_blade_edge(const BladeShape& shape, float* out);

// The selected slot's tool and blade.
const ToolSpec& selected_tool(const SimulationState& sim);
const BladeShape& selected_blade(const SimulationState& sim);

void setup_tool(SimulationState& sim);
void start_cutting(SimulationState& sim);
void stop_cutting(SimulationState& sim);
void select_slot(SimulationState& sim, int32_t slot);
void select_next_slot(SimulationState& sim);
void select_previous_slot(SimulationState& sim);

// After three seconds thrown off: the tool breaks if it is still too hot.
void break_overheated_tool(SimulationState& sim);
