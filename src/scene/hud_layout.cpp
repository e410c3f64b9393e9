/*
 * Computes the overlay's rectangles from the current screen size on every call, so they follow a
 * resize; the motor and shop buttons are corner buttons of one shared width.
 */
#include "scene/hud_layout.h"

#include "platform/window.h"

namespace {
constexpr int hud_button_width = 138;
constexpr int digit_width = 20, digit_height = 32, money_digits = 6;
// The counter's right end keeps this much room to the screen's edge.
constexpr int money_right_margin = 10;
} // namespace

Rect bottom_left_button(int width) {
    return {0, screen_height - bottom_button_height, width, bottom_button_height};
}

Rect bottom_right_button(int width) {
    return {screen_width - width, screen_height - bottom_button_height, width,
            bottom_button_height};
}

Rect motor_button_area() {
    return bottom_left_button(hud_button_width);
}

Rect shop_button_area() {
    return bottom_right_button(hud_button_width);
}

Rect money_counter_area() {
    const int width = digit_width * money_digits;
    // On a 1024-wide screen: width 6 × 20 = 120, x = 1024 - 120 - 10 = 894.
    return {screen_width - width - money_right_margin, 10, width, digit_height};
}
