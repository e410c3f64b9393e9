/*
 * Builds a piece's target: its start radius, then every segment carved in.
 */
#include "turning/targets.h"

void build_target_profile(const PieceSpec& piece, float* out) {
    for (int32_t i = 0; i < slice_count; ++i)
        out[i] = piece.start_radius;
    carve_segments(out, slice_count, piece.segments);
}
