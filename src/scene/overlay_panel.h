#pragma once

#include "base/rect.h"
#include "graphics/label.h"

// The plain panels that keep a text readable over whatever is behind it: the pause, the
// hints, the help and credits, a screenshot's note.

// A dark rectangle that lets `opacity` (0..1) of the dark through, with a thin light
// frame. Leaves the current colour white.
void draw_panel(const Rect& area, float opacity);

// A label with its top-left corner at (x, y), in the current colour.
void draw_label_on(const Label& label, float x, float y);

// The pause overlay: the whole view dimmed and, in its middle, a panel that says the
// game is paused and how to go on or leave. Its labels are rendered on first use.
void draw_pause_overlay();

// The pause overlay's panel: 360 x 84 pixels in the middle of the screen.
Rect pause_panel_area();

// The note that says where a screenshot went: a strip 28 pixels high at the top of the
// screen, centred, as wide as its text (`text_width`) and a margin, never wider than the
// screen.
Rect screenshot_note_area(int text_width);

// Where a hint for a new player stands: a strip 28 pixels high above the tool icons at the
// bottom of the play view, centred, as wide as its text and a margin; under the wood and
// far from its outline at the top.
Rect hint_area(int text_width);

// What the overlays keep. Tests reset it by assigning a fresh one.
struct OverlayState {
    Label pause_title, pause_keys;
};
extern OverlayState overlay_state;
