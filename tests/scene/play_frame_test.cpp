#include "base/matrix.h"
#include "platform/screenshot.h"
#include "platform/window.h"
#include "scene/hud.h"
#include "scene/lathe_scene.h"
#include "scene/shared_models.h"
#include "scene_fixture.h"
#include "turning/hooks.h"
#include "turning/particles.h"
#include "turning/play_state.h"
#include "turning/play_update.h"
#include "turning/progress.h"
#include "turning/tools.h"
#include "turning/wood.h"

#include <cstdlib>
#include <filesystem>

namespace {

constexpr float step = 1.0f / 60;

// Puts the mouse over the point (x, 0, 0) of the axis in the last drawn lathe view.
void point_at(float x) {
    const LatheView& view = controls.lathe_view;
    const mat4 m = multiply(view.projection_matrix, view.modelview_matrix);
    float clip[4];
    for (int r = 0; r < 4; ++r)
        clip[r] = m[0 * 4 + r] * x + m[3 * 4 + r];
    controls.mouse_pos[0] = (clip[0] / clip[3] + 1) / 2 * static_cast<float>(view.width);
    controls.mouse_pos[1] = static_cast<float>(view.height) * (1 - (clip[1] / clip[3] + 1) / 2);
}

// Frames of play as the play loop runs them; to save time only every tenth is drawn,
// which keeps the view the mouse is mapped through nearly current.
int frame_number = 0;
void play_frame() {
    play_update(step);
    if (++frame_number % 10 == 0)
        draw_scene();
}

} // namespace

// A minute into the first level's first piece: the player has started the motor and cut
// a groove and a bead into the blank, and is cutting on with chips flying.
TEST_F(SceneTest, APlayFrameAtAKnownSeedAndStep) {
    load_shared_models();
    turning_hooks.tool_changed = render_tool_name;
    std::srand(20111216);
    reset_turning_state();
    start_new_game();
    progress.level_index = 0;
    progress.current_level = &level_table[0];
    progress.money = 1250;
    progress.tool_slots[2] = &tool_table[1]; // "Basic curve"
    progress.tool_slots[5] = &tool_table[4]; // "Sanding hand"
    reset_level();

    // The blank comes down; the motor starts once it is mounted.
    point_at(0);
    draw_scene();
    for (int frame = 0; frame < 180; ++frame)
        play_frame();
    ASSERT_LT(play.lift.value, 0.1f);
    toggle_motor();
    for (int frame = 0; frame < 60; ++frame)
        play_frame();

    // Cut while sweeping along the middle of the piece.
    start_cutting();
    for (int frame = 0; frame < 150; ++frame) {
        point_at(6 * std::sin(static_cast<float>(frame) * 0.042f));
        play_frame();
    }
    ASSERT_FALSE(tools.tool_overheated);
    ASSERT_FALSE(play.piece_exploded);
    ASSERT_FALSE(particles.chip_particles.empty());

    draw_scene();
    begin_2d();
    draw_hud();
    const std::string path = std::string(KARVELON_SCREENSHOT_DIR) + "/play_frame.png";
    save_screenshot(path);
    EXPECT_GT(std::filesystem::file_size(path), 10000u);

    // The piece is at the centre of the view, the HUD at its places.
    const Rgb wood_at_centre = pixel(screen_width / 2, screen_height / 2);
    EXPECT_NE(wood_at_centre, (Rgb{0, 0, 0}));
    EXPECT_NE(pixel(42, screen_height - 42), (Rgb{0, 0, 0})); // motor button
}
