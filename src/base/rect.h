#pragma once

// A rectangle of the 2-D overlay in pixels: top-left corner and size, y downwards.
struct Rect {
    int x = 0, y = 0, width = 0, height = 0;

    int right() const { return x + width; }
    int bottom() const { return y + height; }

    // Whether the point lies inside; a point on an edge is outside, as every click test
    // of the game counts it.
    bool contains(int px, int py) const {
        return px > x && px < x + width && py > y && py < y + height;
    }
};

// The same with fractional pixels, for controls that scroll or slide.
struct RectF {
    float x = 0, y = 0, width = 0, height = 0;

    bool contains(float px, float py) const {
        return px > x && px < x + width && py > y && py < y + height;
    }
};
