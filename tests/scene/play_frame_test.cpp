#include "base/matrix.h"
#include "platform/screenshot.h"
#include "platform/window.h"
#include "scene/hud.h"
#include "scene/lathe_scene.h"
#include "scene/shared_models.h"
#include "scene_fixture.h"
#include "turning/particles.h"
#include "turning/play_frame.h"
#include "turning/play_state.h"
#include "turning/play_update.h"
#include "turning/progress.h"
#include "turning/tools.h"
#include "turning/wood.h"

#include <cstdlib>
#include <filesystem>

namespace {

// Puts the pointer of the next step over the point (x, 0, 0) of the axis in the lathe view
// of the last step.
void point_at(const SimulationState& sim, StepInput& input, float x) {
    const LatheView& view = sim.controls.lathe_view;
    const mat4 m = multiply(view.projection_matrix, view.modelview_matrix);
    float clip[4];
    for (int r = 0; r < 4; ++r)
        clip[r] = m[0 * 4 + r] * x + m[3 * 4 + r];
    input.hands.pointer[0] = (clip[0] / clip[3] + 1) / 2 * static_cast<float>(view.width);
    input.hands.pointer[1] = static_cast<float>(view.height) * (1 - (clip[1] / clip[3] + 1) / 2);
}

// Steps of play as the play loop runs them, three a shown frame of 1/60 s or so; to save
// time only every thirtieth step is drawn.
int step_number = 0;
void play_steps(SimulationState& sim, const StepInput& input, int steps) {
    for (int i = 0; i < steps; ++i) {
        play_step(sim, input);
        if (++step_number % 30 == 0)
            draw_scene(sim);
    }
}

// The game's answer to the events of the step: the HUD names a new tool in hand.
void show_effects(SimulationState& sim) {
    for (const SimEvent& e : sim.report.events)
        if (e.kind == SimEvent::tool_changed)
            render_tool_name(sim);
    sim.report.events.clear();
}

} // namespace

// A minute into the first level's first piece: the player has started the motor and cut
// a groove and a bead into the blank, and is cutting on with chips flying.
TEST_F(SceneTest, APlayFrameAtAKnownSeedAndStep) {
    load_shared_models();
    begin_game(sim, 20111216);
    progress.level_index = 0;
    progress.money = 1250;
    progress.tool_slots[2] = &tool_table[1]; // "Basic curve"
    progress.tool_slots[5] = &tool_table[4]; // "Sanding hand"
    StepInput input;
    input.hands.view_width = screen_width;
    input.hands.view_height = screen_height;
    controls.hands = input.hands;
    begin_level(sim);
    show_effects(sim);

    // The blank comes down; the motor starts once it is mounted.
    point_at(sim, input, 0);
    draw_scene(sim);
    play_steps(sim, input, 600);
    ASSERT_LT(play.lift.value, 0.1f);
    ASSERT_EQ(apply_action(sim, PlayAction{ActionKind::motor}), nullptr);
    play_steps(sim, input, 200);

    // Cut while sweeping along the middle of the piece.
    point_at(sim, input, 0);
    ASSERT_EQ(apply_action(sim, PlayAction{ActionKind::cut_press, 0, input.hands.pointer[0],
                                           input.hands.pointer[1]}),
              nullptr);
    for (int frame = 0; frame < 150; ++frame) {
        point_at(sim, input, 6 * std::sin(static_cast<float>(frame) * 0.042f));
        play_steps(sim, input, frame % 3 == 2 ? 4 : 3);
    }
    show_effects(sim);
    ASSERT_FALSE(tools.tool_overheated);
    ASSERT_FALSE(play.piece_exploded);
    ASSERT_TRUE(wood.cutting);
    ASSERT_FALSE(particles.chip_particles.empty());

    draw_scene(sim);
    begin_2d();
    draw_hud(sim);
    const std::string path = std::string(KARVELON_SCREENSHOT_DIR) + "/play_frame.png";
    save_screenshot(path);
    EXPECT_GT(std::filesystem::file_size(path), 10000u);

    // The piece is at the centre of the view, the HUD at its places.
    const Rgb wood_at_centre = pixel(screen_width / 2, screen_height / 2);
    EXPECT_NE(wood_at_centre, (Rgb{0, 0, 0}));
    EXPECT_NE(pixel(42, screen_height - 42), (Rgb{0, 0, 0})); // motor button
}
