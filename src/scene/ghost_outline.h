#pragma once

// The outline of the player's best run of the level, at the same moment of the same piece,
// drawn faintly under the wood's outline in the diagram above the piece, so that the player
// sees where the best run had cut more or less by now.
struct GhostOutlineState {
    // The profile to draw this frame (slice_count values), or null for none. Set by the
    // game before it draws the scene.
    const float* profile = nullptr;
};
extern GhostOutlineState ghost_outline;

// A pale yellow, half see-through: present, but never mistaken for the wood's white or
// the target's blue.
constexpr float ghost_outline_colour[4] = {1.0f, 0.9f, 0.35f, 0.6f};

// Draws the ghost's outline in the outline diagram's frame (the current matrix), blended
// and without writing depth, so that the wood's and the target's lines drawn after it
// cover it where they meet. Nothing when there is no profile.
void draw_ghost_outline();
