#pragma once

#include "raster.h"

// The workshop's one palette: warm woods, cream lettering, brass, and two signal colours.
namespace palette {
inline constexpr Colour ink{0.13f, 0.07f, 0.035f, 1};   // outlines, burnt lettering
inline constexpr Colour walnut{0.27f, 0.15f, 0.08f, 1}; // dark wood
inline constexpr Colour oak{0.66f, 0.45f, 0.24f, 1};    // mid wood
inline constexpr Colour honey{0.86f, 0.64f, 0.36f, 1};  // light wood
inline constexpr Colour cream{0.99f, 0.93f, 0.79f, 1};  // lettering
inline constexpr Colour brass{0.90f, 0.68f, 0.30f, 1};  // accents
inline constexpr Colour steel{0.70f, 0.72f, 0.75f, 1};  // blades
inline constexpr Colour go{0.40f, 0.66f, 0.30f, 1};     // start, checked
inline constexpr Colour stop{0.80f, 0.24f, 0.16f, 1};   // stop, refused, failed
} // namespace palette

// Tileable wood grain running along u (0..1 wraps in both directions). rings is the
// number of growth bands across v; seed picks the log.
Colour wood_grain(float u, float v, const Colour& light, const Colour& dark, float rings,
                  unsigned seed);
