/*
 * Places and draws the controls that several screens share. Each area function takes its rectangle
 * from layout helpers, and both the click test and the drawing go through it. Drawing translates
 * to the place inside a MatrixScope and draws the picture there.
 */
#include "screens/widgets.h"

#include "graphics/draw.h"
#include "graphics/gl_scope.h"
#include "scene/hud_layout.h"

namespace {
constexpr int back_button_width = 138;
constexpr int continue_button_width = 170;
constexpr int title_x = 10, title_y = 10;
} // namespace

Rect back_button_area() {
    return bottom_left_button(back_button_width);
}

bool on_back_button(int x, int y) {
    return back_button_area().contains(x, y);
}

void draw_back_button(const Sprite& picture, float slide) {
    const Rect area = back_button_area();
    // The picture stands in by bottom_left_picture_inset; slide is added, which moves it down.
    draw_sprite_at(picture, static_cast<float>(area.x + bottom_left_picture_inset),
                   static_cast<float>(area.y) + slide);
}

Rect continue_button_area() {
    return bottom_right_button(continue_button_width);
}

bool on_continue_button(int x, int y) {
    return continue_button_area().contains(x, y);
}

void draw_continue_button(const Sprite& picture, float slide) {
    const Rect area = continue_button_area();
    draw_sprite_at(picture, static_cast<float>(area.x), static_cast<float>(area.y) + slide);
}

void draw_money_counter(int32_t money, float slide) {
    const Rect area = money_counter_area();
    MatrixScope scope;
    // slide is subtracted here, so the counter moves up, off the top.
    glTranslatef(static_cast<float>(area.x), static_cast<float>(area.y) - slide, 0);
    draw_number(money, 6);
}

void draw_title(const Sprite& title) {
    draw_sprite_at(title, title_x, title_y);
}

void draw_sprite_at(const Sprite& sprite, float x, float y) {
    MatrixScope scope;
    glTranslatef(x, y, 0);
    draw_sprite(sprite);
}

void draw_label_at(const Label& label, float x, float y) {
    MatrixScope scope;
    glTranslatef(x, y, 0);
    draw_label(label);
}
