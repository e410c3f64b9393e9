#pragma once

// lo + (hi - lo) * rand() / 2^31: a float in [lo, hi). A test random_range(0, 1 / dt) < c
// fires with probability c * dt in a frame.
float random_range(float lo, float hi);

// The same for a given draw of rand() (0 .. 2^31 - 1).
float random_range_of(float lo, float hi, int draw);
