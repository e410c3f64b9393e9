#pragma once

#include "raster.h"

// A rounded plank of wood with a bevelled edge and a dark rim, painted over the picture.
struct PanelStyle {
    Colour light;
    Colour dark;
    float radius = 10;
    float rim = 2;   // dark outline width
    float bevel = 5; // width of the lit/shaded edge
    float rings = 6; // grain bands across the panel's longer side
    unsigned seed = 1;
    float opacity = 1;
};

void wood_panel(Raster& r, float x0, float y0, float x1, float y1, const PanelStyle& style);
