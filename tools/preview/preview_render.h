#pragma once

#include "base/vec3.h"
#include "graphics/model.h"

#include <string>

// Where the preview camera stands: degrees around the vertical axis (0 looks from the
// front, the -y side, towards +y), degrees above the horizon, and a zoom factor.
struct ViewAngles {
    float yaw = 30;
    float pitch = 25;
    float zoom = 1;
};

// The corners of the box around every vertex of a model, read back from its buffers.
struct Bounds {
    vec3 low, high;
    bool empty = true;
};
Bounds model_bounds(const Model& model);

// A rectangle of the output in pixels, origin top left.
struct Tile {
    int x, y, width, height;
};

// The model framed to its bounds in the tile, lit by a key light beside the camera and by
// its own glowing groups, on a plain ground.
void draw_model_tile(const Model& model, const ViewAngles& angles, const Tile& tile);

// A picture of the pack drawn as the game draws sprites, scaled by `scale`, from the
// tile's top-left corner, on a checkerboard that shows through its transparent parts.
void draw_picture_tile(const std::string& name, float scale, const Tile& tile);

// A tile that says its asset could not be drawn.
void draw_broken_tile(const Tile& tile);

// Text under a tile, in the game's font (when one is open).
void draw_caption(const std::string& text, int x, int y);
