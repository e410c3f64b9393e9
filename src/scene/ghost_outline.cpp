/*
 * Keeps the profile the game sets each frame and draws it as a blended outline that writes no
 * depth.
 */
#include "scene/ghost_outline.h"

#include "graphics/gl.h"
#include "graphics/gl_scope.h"
#include "scene/wood_render.h"

GhostOutlineState ghost_outline;

void draw_ghost_outline() {
    if (!ghost_outline.profile)
        return;
    EnabledCaps caps;
    caps.enable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    draw_profile_outline(ghost_outline.profile, ghost_outline_colour);
    // Depth writes come back on for whatever draws next.
    glDepthMask(GL_TRUE);
}
