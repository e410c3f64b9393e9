// Plays every level the way a careful player would, through the simulation's own calls:
// waits for the piece to come down, starts the motor, moves the tool along the piece and
// cuts each stretch down to the target with every owned tool in turn (the fastest first,
// never deeper than the target), lets a hot tool cool before it overheats, stops the motor
// so the piece rises and is paid, and buys better tools whenever the money allows. Prints
// each level's total against its minimum score, and plays on through all six levels even
// where a real game would end, so that every level has its numbers.
//
//   karvelon_autoplay [seed]
#include "audio/mixer.h"
#include "turning/particles.h"
#include "turning/play_state.h"
#include "turning/play_update.h"
#include "turning/progress.h"
#include "turning/scoring.h"
#include "turning/shop.h"
#include "turning/tools.h"
#include "turning/wood.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr float frame = 0.02f;      // 50 frames a second
constexpr float heat_margin = 0.2f; // how close to its limit a tool is let run
constexpr float cool_band = 1.0f;   // how far it cools before cutting again
constexpr float finish_time = 6.0f; // stopping, rising and paying a piece

int frames_played = 0;

void run_frame() {
    play_update(frame);
    ++frames_played;
}

bool level_running() {
    return !progress.level_over;
}

// How much a tool is worth to a careful carver: material it takes per second of a cool
// tool. The sanding hands remove nothing useful here.
float tool_worth(const ToolSpec& tool) {
    if (tool.slot == sanding_slot)
        return 0;
    return tool.cut_rate * float(blade_shapes[tool.slot].width) * tool.heat_limit;
}

// A visit to the shop: the best tool affordable, again and again.
void go_shopping(std::vector<std::string>& bought) {
    for (;;) {
        const ShopOffer offer = offered_tools(progress.level_index, progress.tool_slots);
        int32_t best = -1;
        for (int32_t j = 0; j < offer.count; ++j) {
            const ToolSpec& row = tool_table[offer.rows[j]];
            const ToolSpec* owned = progress.tool_slots[row.slot];
            if (!can_afford(row, progress.money) || tool_worth(row) <= 0)
                continue;
            if (owned && tool_worth(row) <= tool_worth(*owned))
                continue;
            if (best < 0 || tool_worth(row) > tool_worth(tool_table[best]))
                best = offer.rows[j];
        }
        if (best < 0 || !buy_tool(best))
            return;
        bought.push_back(tool_table[best].name);
    }
}

// The owned cutting tools, the fastest first.
std::vector<int32_t> cutting_slots() {
    std::vector<int32_t> slots;
    for (int32_t s = 0; s < slot_count; ++s)
        if (progress.tool_slots[s] && s != sanding_slot)
            slots.push_back(s);
    std::sort(slots.begin(), slots.end(), [](int32_t a, int32_t b) {
        return tool_worth(*progress.tool_slots[a]) > tool_worth(*progress.tool_slots[b]);
    });
    return slots;
}

// The lowest tool level at which the blade, its left end at `left`, stays on or above
// the target everywhere under it.
float safe_level(int32_t left) {
    const BladeShape& blade = selected_blade();
    float level = -100;
    for (int32_t i = 0; i < blade.width; ++i) {
        const int32_t slice = left + i;
        if (slice >= 0 && slice < slice_count)
            level = std::max(level, wood.target_profile[slice] - tools.blade_edge[i]);
    }
    return level;
}

// Cuts at the tool's place down to the safe level, or until the deadline. False when the
// level ended meanwhile.
bool cut_here(float deadline) {
    const ToolSpec& tool = selected_tool();
    const int32_t slot = progress.selected_slot;
    const float floor_level = safe_level(blade_left_slice());
    for (;;) {
        if (!level_running())
            return false;
        if (progress.time_left < deadline)
            break;
        const float spin = play.spin.value;
        const float step = frame * spin * tool.cut_rate;
        const float contact = contact_height(wood.wood_profile, blade_left_slice());
        // Done when one more frame would cut past the target.
        if (contact - step < floor_level || step <= 0)
            break;
        // A tool about to overheat is lifted off until it has cooled a little.
        const float heat_gain = frame * spin * current_piece().heat_rate - 2 * frame;
        if (tools.tool_heat[slot] + heat_gain > tool.heat_limit - heat_margin) {
            stop_cutting();
            while (level_running() && tools.tool_heat[slot] > tool.heat_limit - cool_band)
                run_frame();
            continue;
        }
        if (!wood.cutting)
            start_cutting();
        run_frame();
        if (play.piece_exploded)
            return false;
    }
    stop_cutting();
    return level_running();
}

// Carves the mounted piece until the deadline (time left) with every owned tool in turn.
// Each tool sweeps the piece twice: first stopping a blade's width apart, which takes
// most of the wood, then at a quarter of that, where the target changes under the blade.
void carve(float deadline) {
    for (int32_t slot : cutting_slots()) {
        select_slot(slot);
        const int32_t width = selected_blade().width;
        for (int32_t step : {width, std::max(2, width / 4)}) {
            for (int32_t left = -(width - 1) / 2; left < slice_count; left += step) {
                // The tool's place along the axis that puts the blade's left end at `left`.
                wood.tool_x =
                    std::clamp((float(left) + 0.5f * float(width)) / 10 - 25.6f, -25.6f, 25.6f);
                run_frame(); // a frame to move the mouse there
                if (!cut_here(deadline) || progress.time_left < deadline)
                    return;
            }
        }
    }
}

struct LevelResult {
    int32_t total = 0;
    std::vector<int32_t> scores;
    std::vector<std::string> bought;
    float time_used = 0;
};

LevelResult play_level(int32_t index) {
    LevelResult result;
    progress.level_index = index;
    progress.current_level = &level_table[index];
    reset_level();
    play.lift = Spring{20, 0, 0};
    const int32_t pieces = piece_count(*progress.current_level);

    while (level_running()) {
        const int32_t piece = play.piece_index;
        go_shopping(result.bought);
        if (tools.tool_overheated)
            run_frame();
        // The piece comes down; then the motor starts.
        while (level_running() && play.lift.value >= 0.1f)
            run_frame();
        if (!level_running())
            break;
        toggle_motor();
        // Cutting at a low spin is slow but heats the same per unit cut: the tool goes
        // in once the lathe is most of the way up to speed.
        while (level_running() && play.spin.value < 900)
            run_frame();

        // Time for this piece in step with what it can score, the rest for the others.
        int32_t left_score = 0;
        for (int32_t k = piece; k < pieces; ++k)
            left_score += progress.current_level->pieces[k].max_score;
        const float share = float(current_piece().max_score) / float(std::max(left_score, 1));
        const bool last = piece == pieces - 1;
        const float spend = progress.time_left * share - (last ? 0 : finish_time);
        const float deadline = std::max(0.0f, progress.time_left - spend);
        carve(deadline);

        // Done with the piece: the motor goes off and the piece rises and is paid.
        stop_cutting();
        if (level_running() && play.piece_index == piece && !play.piece_exploded && play.motor_on)
            toggle_motor();
        while (level_running() && play.piece_index == piece)
            run_frame();
    }
    stop_all_sounds();
    clear_particles();
    for (int32_t k = 0; k < pieces; ++k) {
        result.scores.push_back(progress.piece_scores[k]);
        result.total += progress.piece_scores[k];
    }
    result.time_used = float(progress.current_level->time_limit) - progress.time_left;
    return result;
}

} // namespace

int main(int argc, char** argv) {
    std::srand(argc > 1 ? static_cast<unsigned>(std::atoi(argv[1])) : 1);
    reset_turning_state();
    start_new_game();
    bool game_on = true;
    for (int32_t index = 0; level_table[index].briefing; ++index) {
        const LevelResult r = play_level(index);
        const LevelSpec& level = level_table[index];
        const bool passed = r.total >= level.min_score;
        std::string pieces;
        for (size_t k = 0; k < r.scores.size(); ++k)
            pieces += (k ? " " : "") + std::to_string(r.scores[k]) + "/" +
                      std::to_string(level.pieces[k].max_score);
        std::string bought;
        for (const std::string& name : r.bought)
            bought += (bought.empty() ? "" : ", ") + name;
        std::printf("level %d: %5d of minimum %5d  %-6s  pieces %s  time %.0f/%d s  money %d%s%s\n",
                    int(index + 1), int(r.total), int(level.min_score),
                    passed ? "passed" : "FAILED", pieces.c_str(), double(r.time_used),
                    int(level.time_limit), int(progress.money), bought.empty() ? "" : "  bought ",
                    bought.c_str());
        if (!passed && game_on) {
            std::printf("  (a real game ends here; the levels below are played on regardless)\n");
            game_on = false;
        }
    }
    std::printf("frames simulated: %d\n", frames_played);
    return 0;
}
