/*
 * Picks, times and draws the beginner hints, and only in the first level before any level is
 * finished. update_hints keeps at most one hint up: it shows the first unseen hint in enum order
 * whose applies holds, and retires it, marking it seen, once done holds or it has been up over
 * eight seconds. draw_hint draws whatever update_hints left in hint_state.showing.
 */
#include "app/hints.h"

#include "graphics/label.h"
#include "platform/window.h"
#include "resources/settings.h"
#include "scene/overlay_panel.h"
#include "turning/live_game.h"
#include "turning/play_state.h"
#include "turning/progress.h"
#include "turning/tools.h"
#include "turning/wood.h"

HintState hint_state;

namespace {
constexpr float longest_hint = 8; // seconds
constexpr float warm = 0.4f;      // share of the heat limit at which the heat hint applies

const char* const hint_texts[hint_count] = {
    "Press Space to start the motor.",
    "Hold the left button on the wood. Hold the chisel still to cut deeper.",
    "The bar at the top is the chisel's heat: let go before it fills, or it breaks.",
    "Press Space to stop the motor and finish the piece.",
    "Spend your money on better chisels in the shop (bottom right).",
};

// The selected chisel's heat as a share of its limit, 0 with an empty slot: heat 30 of a limit of
// 100 gives 0.3, under warm, so no heat hint.
float heat_share() {
    const ToolSpec* tool = game.progress.tool_slots[game.progress.selected_slot];
    return tool ? game.tools.tool_heat[game.progress.selected_slot] / tool->heat_limit : 0;
}

// Whether the hint has something to say now, and whether the player has done it.
bool applies(int32_t hint) {
    switch (hint) {
    case hint_motor:
        return !game.play.motor_on && game.play.lift.value < 0.1f && !game.play.piece_exploded;
    case hint_cut:
        return game.play.motor_on && !game.wood.cutting;
    case hint_heat:
        return game.wood.cutting && heat_share() > warm;
    case hint_finish:
        // An index at or past max_pieces reads slot 0 instead, keeping the read inside
        // piece_scores.
        return game.play.motor_on &&
               game.progress.piece_scores[game.play.piece_index < max_pieces ? game.play.piece_index
                                                                             : 0] > 0 &&
               !game.wood.cutting;
    case hint_shop:
        return game.progress.money > 0 && !game.play.motor_on;
    default:
        return false;
    }
}

// The shop hint and unknown hints return false here, so they go only after eight seconds.
bool done(int32_t hint) {
    switch (hint) {
    case hint_motor:
        return game.play.motor_on;
    case hint_cut:
        return game.wood.cutting;
    case hint_heat:
        return !game.wood.cutting;
    case hint_finish:
        return !game.play.motor_on;
    default:
        return false;
    }
}

Label hint_label;
// The hint hint_label was last rendered for, so the label is rendered again only when the hint
// changes.
int32_t rendered = -1;
} // namespace

bool hints_wanted() {
    return show_hints && levels_finished == 0 && game.progress.level_index == 0;
}

void reset_hints() {
    hint_state.showing = -1;
    hint_state.shown_for = 0;
}

void update_hints(float dt) {
    HintState& s = hint_state;
    if (!hints_wanted()) {
        s.showing = -1;
        return;
    }
    if (s.showing >= 0) {
        s.shown_for += dt;
        if (done(s.showing) || s.shown_for > longest_hint) {
            s.seen[s.showing] = true;
            s.showing = -1;
        }
        return;
    }
    // The enum order is the priority: the motor hint wins over the cut hint when both apply.
    for (int32_t h = 0; h < hint_count; ++h) {
        if (!s.seen[h] && applies(h)) {
            s.showing = h;
            s.shown_for = 0;
            return;
        }
    }
}

const char* hint_text(int32_t hint) {
    return hint >= 0 && hint < hint_count ? hint_texts[hint] : "";
}

void draw_hint() {
    const int32_t hint = hint_state.showing;
    if (hint < 0)
        return;
    if (rendered != hint) {
        render_label(hint_label, ui_font, hint_text(hint));
        rendered = hint;
    }
    int width = 0, height = 0;
    // Measured each frame to size the panel; the label sits 8 and 6 pixels inside it.
    text_size(ui_font, hint_text(hint), width, height);
    const Rect area = hint_area(width);
    draw_panel(area, 0.75f);
    draw_label_on(hint_label, static_cast<float>(area.x + 8), static_cast<float>(area.y + 6));
}

void note_level_finished() {
    // Capped so the count cannot overflow.
    if (levels_finished < 1000000)
        ++levels_finished;
}
