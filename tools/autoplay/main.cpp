// Plays every level the way a careful player would, through the simulation's own calls:
// waits for the piece to come down, starts the motor, moves the tool along the piece and
// cuts each stretch down to the target with every owned tool in turn (the fastest first,
// never deeper than the target), lets a hot tool cool before it overheats, stops the motor
// so the piece rises and is paid, and buys better tools whenever the money allows. Prints
// each level's total against its minimum score, and plays on through all six levels even
// where a real game would end, so that every level has its numbers.
//
// Everything it does goes through input records, as a player's hands do: the pointer
// placed over the piece in a 1024 x 768 window, the motor, cut presses and releases, the
// tool keys and the shop's purchases. With --replay it writes the real game (up to the
// level where a real game would end) as a replay file.
//
//   karvelon_autoplay [SEED] [--replay FILE]
#include "base/matrix.h"
#include "replay/recorder.h"
#include "turning/level_results.h"
#include "turning/live_game.h"
#include "turning/particles.h"
#include "turning/play_frame.h"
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
#include <cstring>
#include <ctime>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr float frame_step = 0.02f; // 50 frames a second
constexpr int steps_per_frame = 4;  // of step_seconds each
static_assert(steps_per_frame * steps_per_second == 200 * 4, "a frame is four steps");
constexpr float heat_margin = 0.2f; // how close to its limit a tool is let run
constexpr float cool_band = 1.0f;   // how far it cools before cutting again
constexpr float finish_time = 6.0f; // stopping, rising and paying a piece

int frames_played = 0;
int steps_played = 0;

// The window the player looks through, and the camera one notch of the wheel out, so
// that the whole piece is in sight.
constexpr int32_t window_width = 1024, window_height = 768;
constexpr float camera_distance = 40;

// The point of the axis the pointer is held over.
float aim_x = 0;

// The pointer over (x, 0, 0) of the axis in the lathe view the next step maps through,
// in whole pixels as a mouse gives them.
void pointer_at(float x, float out[2]) {
    const LatheView& view = game.controls.lathe_view;
    const mat4 m = multiply(view.projection_matrix, view.modelview_matrix);
    float clip[4];
    for (int r = 0; r < 4; ++r)
        clip[r] = m[0 * 4 + r] * x + m[3 * 4 + r];
    out[0] = std::round((clip[0] / clip[3] + 1) / 2 * float(view.width));
    out[1] = std::round(float(view.height) * (1 - (clip[1] / clip[3] + 1) / 2));
    // Before the first frame there is no view to aim through: the top left corner.
    if (!std::isfinite(out[0]) || !std::isfinite(out[1]))
        out[0] = out[1] = 0;
}

void act(ActionKind kind, int8_t value = 0) {
    take_action(PlayAction{kind, value, 0, 0});
}

// Presses the left button over the point the pointer is held over.
void press_to_cut() {
    float at[2];
    pointer_at(aim_x, at);
    take_action(PlayAction{ActionKind::cut_press, 0, at[0], at[1]});
}

// A frame of the player's: its steps, the first with the actions taken since the last.
void run_frame() {
    for (int n = 0; n < steps_per_frame && !(n > 0 && game.progress.level_over); ++n) {
        StepInput& step = live_step;
        pointer_at(aim_x, step.hands.pointer);
        step.hands.view_width = window_width;
        step.hands.view_height = window_height;
        step.hands.held_keys = 0;
        step.hands.camera_yaw = -1.5707964f;
        step.hands.camera_pitch = 0.5235988f;
        step.hands.camera_distance = camera_distance;
        play_step(game, step);
        step.door_visit = game.report.door_visit;
        step.paid = game.report.paid;
        game.report.events.clear();
        record_step(step);
        clear_step_input(step);
        ++steps_played;
    }
    ++frames_played;
}

bool level_running() {
    return !game.progress.level_over;
}

// How much a tool is worth to a careful carver: material it takes per second of a cool
// tool. The sanding hands remove nothing useful here.
float tool_worth(const ToolSpec& tool) {
    if (tool.slot == sanding_slot)
        return 0;
    return tool.cut_rate * float(blade_shapes[tool.slot].width) * tool.heat_limit;
}

// The best tool on sale that the money pays for and that betters the one in its slot:
// its column among the offers, or -1.
int32_t best_offer() {
    const ShopOffer offer = offered_tools(game.progress.level_index, game.progress.tool_slots);
    int32_t best = -1;
    for (int32_t j = 0; j < offer.count; ++j) {
        const ToolSpec& row = tool_table[offer.rows[j]];
        const ToolSpec* owned = game.progress.tool_slots[row.slot];
        if (!can_afford(row, game.progress.money) || tool_worth(row) <= 0)
            continue;
        if (owned && tool_worth(row) <= tool_worth(*owned))
            continue;
        if (best < 0 || tool_worth(row) > tool_worth(tool_table[offer.rows[best]]))
            best = j;
    }
    return best;
}

// A visit to the shop: the best tool affordable, again and again.
void go_shopping(std::vector<std::string>& bought) {
    if (best_offer() < 0)
        return;
    act(ActionKind::shop_open);
    for (int32_t column = best_offer(); column >= 0; column = best_offer()) {
        const int32_t row =
            offered_tools(game.progress.level_index, game.progress.tool_slots).rows[column];
        act(ActionKind::shop_buy, static_cast<int8_t>(column));
        bought.push_back(tool_table[row].name);
    }
    act(ActionKind::shop_close);
}

// The owned cutting tools, the fastest first.
std::vector<int32_t> cutting_slots() {
    std::vector<int32_t> slots;
    for (int32_t s = 0; s < slot_count; ++s)
        if (game.progress.tool_slots[s] && s != sanding_slot)
            slots.push_back(s);
    std::sort(slots.begin(), slots.end(), [](int32_t a, int32_t b) {
        return tool_worth(*game.progress.tool_slots[a]) > tool_worth(*game.progress.tool_slots[b]);
    });
    return slots;
}

// The lowest tool level at which the blade, its left end at `left`, stays on or above
// the target everywhere under it.
float safe_level(int32_t left) {
    const BladeShape& blade = selected_blade(game);
    float level = -100;
    for (int32_t i = 0; i < blade.width; ++i) {
        const int32_t slice = left + i;
        if (slice >= 0 && slice < slice_count)
            level = std::max(level, game.wood.target_profile[slice] - game.tools.blade_edge[i]);
    }
    return level;
}

// Cuts at the tool's place down to the safe level, or until the deadline. False when the
// level ended meanwhile.
bool cut_here(float deadline) {
    const ToolSpec& tool = selected_tool(game);
    const int32_t slot = game.progress.selected_slot;
    const float floor_level = safe_level(blade_left_slice(game));
    for (;;) {
        if (!level_running())
            return false;
        if (game.progress.time_left < deadline)
            break;
        const float spin = game.play.spin.value;
        const float step = frame_step * spin * tool.cut_rate;
        const float contact = contact_height(game, game.wood.wood_profile, blade_left_slice(game));
        // Done when one more frame would cut past the target.
        if (contact - step < floor_level || step <= 0)
            break;
        // A tool about to overheat is lifted off until it has cooled a little.
        const float heat_gain = frame_step * spin * current_piece(game).heat_rate - 2 * frame_step;
        if (game.tools.tool_heat[slot] + heat_gain > tool.heat_limit - heat_margin) {
            act(ActionKind::cut_release);
            while (level_running() && game.tools.tool_heat[slot] > tool.heat_limit - cool_band)
                run_frame();
            continue;
        }
        if (!game.wood.cutting)
            press_to_cut();
        run_frame();
        if (game.play.piece_exploded)
            return false;
    }
    act(ActionKind::cut_release);
    return level_running();
}

// Carves the mounted piece until the deadline (time left) with every owned tool in turn.
// Each tool sweeps the piece twice: first stopping a blade's width apart, which takes
// most of the wood, then at a quarter of that, where the target changes under the blade.
void carve(float deadline) {
    for (int32_t slot : cutting_slots()) {
        act(ActionKind::select_slot, static_cast<int8_t>(slot));
        const int32_t width = selected_blade(game).width;
        for (int32_t step : {width, std::max(2, width / 4)}) {
            for (int32_t left = -(width - 1) / 2; left < slice_count; left += step) {
                // The tool's place along the axis that puts the blade's left end at `left`.
                aim_x = std::clamp((float(left) + 0.5f * float(width)) / 10 - 25.6f, -25.6f, 25.6f);
                run_frame(); // a frame to move the mouse there
                if (!cut_here(deadline) || game.progress.time_left < deadline)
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
    game.progress.level_index = index;
    begin_level(game);
    start_level_recording(game);
    const int32_t pieces = piece_count(*game.progress.current_level);

    while (level_running()) {
        const int32_t piece = game.play.piece_index;
        go_shopping(result.bought);
        if (game.tools.tool_overheated)
            run_frame();
        // The piece comes down; then the motor starts.
        while (level_running() && game.play.lift.value >= 0.1f)
            run_frame();
        if (!level_running())
            break;
        act(ActionKind::motor);
        // Cutting at a low spin is slow but heats the same per unit cut: the tool goes
        // in once the lathe is most of the way up to speed.
        while (level_running() && game.play.spin.value < 900)
            run_frame();

        // Time for this piece in step with what it can score, the rest for the others.
        int32_t left_score = 0;
        for (int32_t k = piece; k < pieces; ++k)
            left_score += game.progress.current_level->pieces[k].max_score;
        const float share = float(current_piece(game).max_score) / float(std::max(left_score, 1));
        const bool last = piece == pieces - 1;
        const float spend = game.progress.time_left * share - (last ? 0 : finish_time);
        const float deadline = std::max(0.0f, game.progress.time_left - spend);
        carve(deadline);

        // Done with the piece: the motor goes off (once a tool thrown off has landed) and
        // the piece rises and is paid.
        act(ActionKind::cut_release);
        while (level_running() && game.play.piece_index == piece && game.tools.tool_overheated)
            run_frame();
        if (level_running() && game.play.piece_index == piece && !game.play.piece_exploded &&
            game.play.motor_on)
            act(ActionKind::motor);
        while (level_running() && game.play.piece_index == piece)
            run_frame();
    }
    end_level_recording(game);
    clear_particles(game);
    for (int32_t k = 0; k < pieces; ++k) {
        result.scores.push_back(game.progress.piece_scores[k]);
        result.total += game.progress.piece_scores[k];
    }
    result.time_used = float(game.progress.current_level->time_limit) - game.progress.time_left;
    return result;
}

} // namespace

int main(int argc, char** argv) {
    uint64_t seed = 1;
    const char* replay_path = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--replay") == 0 && i + 1 < argc)
            replay_path = argv[++i];
        else
            seed = std::strtoull(argv[i], nullptr, 10);
    }
    begin_game(game, seed);
    if (replay_path)
        start_game_recording(seed, static_cast<int64_t>(std::time(nullptr)), false);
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
                    int(level.time_limit), int(game.progress.money),
                    bought.empty() ? "" : "  bought ", bought.c_str());
        if (!passed && game_on) {
            std::printf("  (a real game ends here; the levels below are played on regardless)\n");
            game_on = false;
        }
        // The replay holds the real game: it ends where the game would.
        if (replay_path && recording_game() && (!passed || !level_table[index + 1].briefing)) {
            std::string error;
            if (!finish_game_recording(game, replay_path, false, nullptr, error)) {
                std::fprintf(stderr, "ERROR: replay %s: %s\n", replay_path, error.c_str());
                return 1;
            }
            std::printf("replay written to %s (%d steps)\n", replay_path, steps_played);
        }
    }
    std::printf("frames simulated: %d (%d steps)\n", frames_played, steps_played);
    return 0;
}
