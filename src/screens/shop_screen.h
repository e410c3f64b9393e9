#pragma once

#include "base/rect.h"
#include "graphics/label.h"
#include "graphics/texture.h"
#include "screens/screen_loop.h"
#include "turning/shop.h"
#include "turning/spring.h"

// The shop, opened in the middle of a level; returns when the player leaves it.
void shop_screen();

// Everything the shop keeps between frames and visits. Tests reset it by assigning a
// fresh one.
struct ShopState {
    Spring3 shop_eye;                  // camera eye
    Spring shop_slide;                 // pixels the money and the back button are slid out
    Spring shop_scroll_speed;          // columns per second; carries over
    float shop_scroll = 0;             // columns; carries over
    float scroll_glide = 0;            // columns the row still glides (wheel, arrows)
    Spring shop_hover[max_shop_tools]; // by tool-table row: 1 under the pointer
    float shop_mouse[2] = {0, 0};      // last pointer position; carries over
    ShopOffer offer;                   // the tools on sale, one column each
    bool shop_leaving = false;         // the camera flies out
    bool shop_done = false;            // it has flown out: the shop closes after this frame
    // After a purchase, the buy button that was pressed, as it lay then. The row closes up
    // under the pointer, so a second press there (a double click) would buy a tool the
    // player never aimed at: presses inside it buy nothing until the pointer has left it.
    bool purchase_guard = false;
    RectF bought_button;
    FrameClock shop_clock;
    ShopCardSlots cards;                         // the slots the text cards show
    Label shop_labels[max_shop_tools];           // the text card of every tool-table row
    Sprite shop_sprite, back_button, buy_button; // loaded on the first frame drawn
};
extern ShopState shop;

// Starts a visit: the camera flies in from the room, the overlay slides in, nothing under
// the pointer, and the tools on sale are counted. The scroll and the pointer carry over.
void enter_shop();

// What the shop does each frame.
extern const Screen shop_loop;

// The narrowest column of the row, in pixels: a text card's width, and a quarter of a
// 1024-pixel screen.
constexpr int shop_card_width = 256;

// The buy button of the offer in column j: 128 x 64, centred in its column, three
// quarters down the screen.
RectF buy_button_area(int32_t j);

// The arrows at the left and right edges, shown while part of the row lies beyond that
// edge; a click on one, like a notch of the wheel, glides the row one column that way.
enum class ShopSide { left, right };
Rect shop_arrow_area(ShopSide side);
bool shop_arrow_shown(ShopSide side);
