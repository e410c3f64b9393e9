#include "scene/wood_render.h"

WoodRenderState wood_render;

float profile_slope(const float*, int32_t, int32_t) {
    return 0;
}
int32_t wood_bands(const float*, int32_t, WoodBand*) {
    return 0;
}
int32_t build_wood_vertices(const float*, int32_t, LitVertex*) {
    return 0;
}
int32_t build_blade_wedge(const float*, int32_t, LitVertex*) {
    return 0;
}
int32_t build_profile_outline(const float*, const float*, ColouredVertex*) {
    return 0;
}
void draw_wood(const float*, int32_t) {}
void draw_tool(const ToolSpec&, const float*) {}
void draw_profile_outline(const float*, const float*) {}
