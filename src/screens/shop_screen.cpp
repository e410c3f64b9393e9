#include "screens/shop_screen.h"

#include "audio/game_sounds.h"
#include "audio/mixer.h"
#include "audio/music.h"
#include "base/vec3.h"
#include "graphics/draw.h"
#include "graphics/gl_scope.h"
#include "graphics/lights.h"
#include "graphics/model.h"
#include "graphics/view.h"
#include "platform/window.h"
#include "scene/lathe_scene.h"
#include "scene/overlay_panel.h"
#include "scene/shared_models.h"
#include "scene/wood_render.h"
#include "screens/decoration_random.h"
#include "screens/widgets.h"
#include "turning/live_game.h"
#include "turning/particles.h"
#include "turning/play_frame.h"
#include "turning/play_update.h"
#include "turning/progress.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>

ShopState shop;

namespace {
// The point of the room where the tools are displayed and the camera looks.
constexpr vec3 shop_centre{-315, -100, -40};
// The camera starts and ends its flight out here, and stops in front of the stand here.
constexpr vec3 eye_outside = shop_centre + vec3{200, 0, 20};
constexpr vec3 eye_at_stand = shop_centre + vec3{30, 0, 10};
// Once the camera has flown back this far out, the shop closes.
constexpr float leave_distance = 190;

// How far the money counter and the back button slide out of the screen, in pixels.
constexpr float slide_out = 74;
// A buy button is 128 x 64, centred in its column.
constexpr int buy_width = 128, buy_height = 64;
// The heat-limit bar: 10 pixels per unit of heat limit, 20 high, under the card.
constexpr int bar_below_card = 170, bar_height = 20;
constexpr float bar_pixels_per_heat = 10;
// A bar keeps this much of its column free, so that neighbouring bars never run together.
constexpr float bar_column_margin = 16;

// The highest heat limit of the tool table: the longest bar.
constexpr float highest_heat_limit() {
    float highest = 0;
    for (const ToolSpec* tool = tool_table; tool->description; ++tool)
        highest = tool->heat_limit > highest ? tool->heat_limit : highest;
    return highest;
}
static_assert(highest_heat_limit() > 0, "every tool has a heat limit");

// Column layout (shared by drawing and clicks): each offer owns a column a quarter of
// the screen wide, but never narrower than a text card, so that the cards of a narrow
// screen do not run into each other (the row then reaches past the edges and scrolls).
// The row is centred when the scroll is 0 and moves one column left for each unit of
// scroll.
int column_pixels() {
    return std::max(screen_width / 4, shop_card_width);
}
float column_width() {
    return static_cast<float>(column_pixels());
}
float column_left(int32_t j) {
    const int c = column_pixels();
    const int32_t n = shop.offer.count;
    return static_cast<float>(screen_width / 2) - shop.shop_scroll * static_cast<float>(c) -
           static_cast<float>(c / 2) + static_cast<float>((c * (1 - n)) / 2) +
           static_cast<float>(j * c);
}
// The tool models stand one column apart on the stand, in world units: 10 on a
// 1024 x 768 screen, where a column is 256 pixels and the stand shows 25.6 pixels a unit.
// The view's scale follows the screen's height, so on other screens the spacing follows
// the columns.
float model_spacing() {
    constexpr float units_per_pixel_at_768 = 10.0f / 256;
    return column_width() * units_per_pixel_at_768 * 768 /
           static_cast<float>(std::max(screen_height, 1));
}
int card_top() {
    return screen_height / 4;
}
// Three quarters down the screen, but on a low screen never down to the back button.
int buy_top() {
    constexpr int gap = 6;
    return std::min((3 * screen_height) / 4, back_button_area().y - buy_height - gap);
}

void start_leaving() {
    shop.shop_slide.target = slide_out;
    shop.shop_leaving = true;
    shop.shop_eye.target = eye_outside;
}

// A notch of the wheel or a click on an arrow glides the row `columns` columns that way
// (negative: to the left), never past either end.
void nudge_row(float columns) {
    const float goal =
        clamp_shop_scroll(shop.shop_scroll + shop.scroll_glide + columns, shop.offer.count);
    shop.scroll_glide = goal - shop.shop_scroll;
}

// The glide covers most of what is left of it in a tenth of a second, whatever the frame
// rate, and ends exactly where it was aimed.
void glide_row(float dt) {
    constexpr float rate = 12; // per second
    const float step = shop.scroll_glide * std::min(1.0f, rate * dt);
    shop.shop_scroll += step;
    shop.scroll_glide -= step;
    if (std::fabs(shop.scroll_glide) < 0.001f) {
        shop.shop_scroll += shop.scroll_glide;
        shop.scroll_glide = 0;
    }
}

// The tools on sale again, after a purchase took one off the row.
void count_offers() {
    shop.offer = offered_tools(game.progress.level_index, game.progress.tool_slots);
    shop.shop_scroll = clamp_shop_scroll(shop.shop_scroll, shop.offer.count);
}

// After a purchase the row closes up without jumping: the tool after the bought one
// (once the offers are counted again) takes the bought one's place, `bought_left`, and
// the tools before it stay where they were. At the right end of the row, the clamp moves
// the left neighbour in instead.
void close_up_after_purchase(int32_t bought_row, float bought_left) {
    shop.offer = offered_tools(game.progress.level_index, game.progress.tool_slots);
    int32_t next = 0;
    while (next < shop.offer.count && shop.offer.rows[next] < bought_row)
        ++next;
    shop.shop_scroll += (column_left(next) - bought_left) / column_width();
    shop.shop_scroll = clamp_shop_scroll(shop.shop_scroll, shop.offer.count);
}

// A press on the buy button of an offer that the money pays for buys it.
void press_buy_buttons(int x, int y) {
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    if (shop.purchase_guard && shop.bought_button.contains(fx, fy))
        return;
    for (int32_t j = 0; j < shop.offer.count; ++j) {
        const int32_t row = shop.offer.rows[j];
        const ToolSpec& tool = tool_table[row];
        const RectF button = buy_button_area(j);
        if (!button.contains(fx, fy) || !can_afford(tool, game.progress.money))
            continue;
        const float bought_left = column_left(j);
        if (take_action(PlayAction{ActionKind::shop_buy, static_cast<int8_t>(j), 0, 0})) {
            play_sound(lazy_sound(tool.slot == lightsaber_slot ? awwyeah_sound : buy_sound), 0);
            shop.purchase_guard = true;
            shop.bought_button = button;
            close_up_after_purchase(row, bought_left);
        }
        return;
    }
}

void shop_event(const SDL_Event& event) {
    if (event.type == SDL_MOUSEWHEEL) {
        // Down (or right) brings the tools to the right into view.
        const int flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
        nudge_row(static_cast<float>(flip * (event.wheel.x - event.wheel.y)));
        return;
    }
    if (event.type == SDL_MOUSEMOTION) {
        shop.shop_mouse[0] = static_cast<float>(event.motion.x);
        shop.shop_mouse[1] = static_cast<float>(event.motion.y);
        if (!shop.bought_button.contains(shop.shop_mouse[0], shop.shop_mouse[1]))
            shop.purchase_guard = false;
        // Dragging flings the row, which coasts to a stop.
        if (event.motion.state & SDL_BUTTON_LMASK) {
            shop.shop_scroll_speed = Spring{-0.4f * static_cast<float>(event.motion.xrel), 0, 0};
            shop.scroll_glide = 0;
        }
        return;
    }
    if (leave_key(event)) {
        start_leaving();
        return;
    }
    int x = 0, y = 0;
    if (!left_click(event, x, y))
        return;
    if (on_back_button(x, y)) {
        start_leaving();
        return;
    }
    for (const ShopSide side : {ShopSide::left, ShopSide::right}) {
        if (shop_arrow_shown(side) && shop_arrow_area(side).contains(x, y)) {
            nudge_row(side == ShopSide::left ? -1.0f : 1.0f);
            return;
        }
    }
    press_buy_buttons(x, y);
}

// The room's outlet puffs about once every two seconds. The puffs rise and wander like
// play's smoke, but every random number they take comes from the decoration's own
// generator.
void update_smoke(float dt) {
    std::list<Particle>& smoke = game.particles.smoke_particles;
    for (auto it = smoke.begin(); it != smoke.end();) {
        Particle& p = *it;
        const float ux = decoration_range(-2, 2), uy = decoration_range(-2, 2),
                    uz = decoration_range(-2, 2);
        const float vx = p.vx + (-0.1f * p.vx + ux * dt) * dt;
        const float vy = p.vy + (-0.1f * p.vy + uy * dt) * dt;
        const float vz = p.vz + (20 - 0.1f * p.vz + uz * dt) * dt;
        p.x += p.vx * dt;
        p.y += p.vy * dt;
        p.z += p.vz * dt;
        p.vx = vx, p.vy = vy, p.vz = vz;
        p.age += dt;
        it = p.age > 2 ? smoke.erase(it) : std::next(it);
    }
    if (dt > 0 && decoration_range(0, 1 / dt) < 0.5f) {
        Particle puff = make_smoke(room_smoke_point.x, room_smoke_point.y, room_smoke_point.z);
        puff.vx += decoration_range(-2, 2);
        puff.vy += decoration_range(-2, 2);
        puff.vz += decoration_range(-2, 2);
        smoke.push_back(puff);
    }
}

// One frame's motion: the overlay sliding, the row coasting, the camera flying, the
// room's smoke and the models lifting under the pointer.
void update_shop(float dt) {
    shop.shop_slide.advance(dt, medium_stiffness, medium_damping);
    shop.shop_scroll_speed.advance(dt, medium_stiffness, medium_damping);
    shop.shop_scroll += shop.shop_scroll_speed.value * dt;
    glide_row(dt);
    shop.shop_scroll = clamp_shop_scroll(shop.shop_scroll, shop.offer.count);
    shop.shop_eye.advance(dt, soft_stiffness, soft_damping);
    update_smoke(dt);
    if (shop.shop_leaving && shop.shop_eye.value.x > shop_centre.x + leave_distance)
        shop.shop_done = true;

    const float mx = shop.shop_mouse[0], my = shop.shop_mouse[1];
    for (int32_t j = 0; j < shop.offer.count; ++j) {
        const float left = column_left(j);
        const bool over = mx > left && mx < left + column_width() &&
                          my > static_cast<float>(card_top()) &&
                          my < static_cast<float>(screen_height);
        shop.shop_hover[shop.offer.rows[j]].target = over ? 1.0f : 0.0f;
    }
    for (Spring& hover : shop.shop_hover)
        hover.advance(dt, medium_stiffness, medium_damping);
}

// The room from the shop's camera, with the tools on sale standing in a row.
void draw_shop_view() {
    const vec3 eye = shop.shop_eye.value;
    set_perspective_view(45, screen_aspect(), 0.01f, 1000, eye, shop_centre + vec3{0, 0, 5},
                         {0, 0, 1});

    add_model_lights(room_model);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    EnabledCaps caps;
    caps.enable(GL_DEPTH_TEST);
    draw_model(room_model);

    // The models stand in the order and with the scroll of the columns; the one under the
    // pointer rises by a unit.
    const int32_t n = shop.offer.count;
    for (int32_t j = 0; j < n; ++j) {
        const int32_t row = shop.offer.rows[j];
        const ToolSpec& tool = tool_table[row];
        MatrixScope scope;
        glTranslatef(shop_centre.x, shop_centre.y, shop_centre.z);
        glTranslatef(0,
                     model_spacing() * (static_cast<float>(j) - 0.5f * static_cast<float>(n - 1) -
                                        shop.shop_scroll),
                     shop.shop_hover[row].value - 1);
        glRotatef(-90, 0, 0, 1);
        float edge[max_blade_width] = {};
        build_blade_edge(blade_shapes[tool.slot], edge);
        draw_tool(tool, edge);
    }
    reset_lights();
    const float eye_xyz[3] = {eye.x, eye.y, eye.z};
    draw_smoke(game, eye_xyz);
}

// Pixels per unit of heat limit: 10, unless the longest bar would then run into the next
// column (a quarter of a narrow screen); then all bars shrink alike to fit.
float heat_bar_scale() {
    const float room = column_width() - bar_column_margin;
    return std::clamp(room / highest_heat_limit(), 0.0f, bar_pixels_per_heat);
}

// The heat limit as a bar from yellow to red (the hotter the tool can run, the redder its
// end), outlined.
void draw_heat_bar(float heat_limit) {
    const float l = heat_bar_scale() * heat_limit, end_green = 1 - 0.1f * heat_limit;
    const float fill[6 * 7] = {
        0, 0,          0, 1, 1,         0, 1, 0, bar_height, 0, 1, 1,         0, 1,
        l, 0,          0, 1, end_green, 0, 1, l, 0,          0, 1, end_green, 0, 1,
        0, bar_height, 0, 1, 1,         0, 1, l, bar_height, 0, 1, end_green, 0, 1,
    };
    draw_coloured_array(GL_TRIANGLES, fill, 6);
    const float outline[5 * 8] = {
        0, 0, 0, 0, 0, 0, 0, 0, 0, bar_height, 0, 0, 0, 0, 0, 0, l, bar_height, 0, 0,
        0, 0, 0, 0, l, 0, 0, 0, 0, 0,          0, 0, 0, 0, 0, 0, 0, 0,          0, 0,
    };
    draw_lit_array(GL_LINE_STRIP, outline, 5);
}

// An arrow pointing off the screen on a dark panel, at each edge beyond which part of the
// row lies.
void draw_shop_arrows() {
    for (const ShopSide side : {ShopSide::left, ShopSide::right}) {
        if (!shop_arrow_shown(side))
            continue;
        const Rect area = shop_arrow_area(side);
        draw_panel(area, 0.6f);
        const float x0 = static_cast<float>(area.x) + 10,
                    x1 = static_cast<float>(area.right()) - 10;
        const float mid = static_cast<float>(area.y) + static_cast<float>(area.height) / 2;
        const float tip = side == ShopSide::left ? x0 : x1, base = side == ShopSide::left ? x1 : x0;
        // Wound the way the overlay's front faces turn, for either direction.
        const float half = static_cast<float>(area.height) / 2 - 14;
        const float first = side == ShopSide::left ? mid + half : mid - half;
        const float second = side == ShopSide::left ? mid - half : mid + half;
        const ColouredVertex arrow[3] = {
            {tip, mid, 0, 1, 0.85f, 0.4f, 1},
            {base, first, 0, 1, 0.85f, 0.4f, 1},
            {base, second, 0, 1, 0.85f, 0.4f, 1},
        };
        const bool textured = glIsEnabled(GL_TEXTURE_2D);
        glDisable(GL_TEXTURE_2D);
        draw_coloured_array(GL_TRIANGLES, &arrow[0].x, 3);
        if (textured)
            glEnable(GL_TEXTURE_2D);
    }
}

void draw_shop_overlay() {
    if (shop.shop_sprite.texture == no_texture) {
        load_sprite(shop.shop_sprite, "shop.png");
        scale_sprite(shop.shop_sprite, 0.5f);
        load_sprite(shop.back_button, "back_button.png");
        load_sprite(shop.buy_button, "buy_button.png");
    }
    // Every "Replaces" line names the tool now in its slot: after a purchase, and after a
    // tool broke in play since the cards were last rendered.
    if (cards_need_render(shop.cards, game.progress.tool_slots))
        for (int32_t row = 0; tool_table[row].description; ++row)
            render_label(shop.shop_labels[row], ui_font,
                         tool_card_text(tool_table[row], game.progress.tool_slots));

    const float slide = shop.shop_slide.value;
    begin_2d();
    draw_money_counter(game.progress.money, slide);
    draw_title(shop.shop_sprite);
    for (int32_t j = 0; j < shop.offer.count; ++j) {
        const int32_t row = shop.offer.rows[j];
        const ToolSpec& tool = tool_table[row];
        {
            MatrixScope scope;
            glTranslatef(column_left(j), static_cast<float>(card_top()), 0);
            draw_label(shop.shop_labels[row]);
            glTranslatef(0, bar_below_card, 0);
            draw_heat_bar(tool.heat_limit);
        }
        if (can_afford(tool, game.progress.money)) {
            const RectF button = buy_button_area(j);
            draw_sprite_at(shop.buy_button, button.x, button.y);
        }
    }
    draw_shop_arrows();
    draw_back_button(shop.back_button, slide);
}

void draw_shop() {
    draw_shop_view();
    draw_shop_overlay();
}

bool shop_finished() {
    return shop.shop_done;
}
} // namespace

const Screen shop_loop{shop_event, update_shop, draw_shop, shop_finished, &shop.shop_clock};

RectF buy_button_area(int32_t j) {
    const float centre = column_left(j) + static_cast<float>(column_pixels() / 2);
    return {centre - buy_width / 2, static_cast<float>(buy_top()), buy_width, buy_height};
}

Rect shop_arrow_area(ShopSide side) {
    constexpr int width = 40, height = 72, inset = 6;
    const int x = side == ShopSide::left ? inset : screen_width - inset - width;
    return {x, screen_height / 2 - height / 2, width, height};
}

bool shop_arrow_shown(ShopSide side) {
    // Half a pixel of slack, so that a row that just fits shows none.
    const int32_t n = shop.offer.count;
    if (n == 0)
        return false;
    if (side == ShopSide::left)
        return column_left(0) < -0.5f;
    return column_left(n - 1) + column_width() > static_cast<float>(screen_width) + 0.5f;
}

void enter_shop() {
    // The camera flies in from the room towards the stand and the overlay slides in.
    shop.shop_eye.value = eye_outside;
    shop.shop_eye.velocity = vec3{};
    shop.shop_eye.target = eye_at_stand;
    shop.shop_slide = Spring{slide_out, 0, 0};
    for (Spring& hover : shop.shop_hover)
        hover = Spring{};
    shop.shop_leaving = false;
    shop.shop_done = false;
    shop.purchase_guard = false;
    count_offers();
}

void shop_screen() {
    announce_screen("shop");
    play_music("lobby.ogg");
    enter_shop();
    run_screen(shop_loop);
    clear_particles(game);
}
