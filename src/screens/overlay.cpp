/*
 * Draws a number or a sprite at a fractional position; the matrix scope undoes the translation
 * when it ends.
 */
#include "screens/overlay.h"

#include "graphics/draw.h"
#include "graphics/gl_scope.h"

void draw_number_at(int value, int digits, float x, float y) {
    MatrixScope scope;
    glTranslatef(x, y, 0);
    draw_number(value, digits);
}

void draw_sliding_sprite(const Sprite& sprite, float x, float y) {
    MatrixScope scope;
    glTranslatef(x, y, 0);
    draw_sprite(sprite);
}
