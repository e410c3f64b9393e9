/*
 * Describes a level's pieces and holds the fourteen target shapes as constant segment lists that
 * target_shape finds by number. Each list ends in end_of_segments, and the static_asserts count
 * that marker in, so an array's size is its segments plus one. build_target_profile turns a
 * piece's list into a profile of slice_count slices.
 */
#pragma once

#include "turning/profile.h"

#include <cstdint>
#include <iterator>

// One piece of a level: a blank of `start_radius` and the target shape to turn it into.
// A level's piece list ends with an all-zero row (null segments).
struct PieceSpec {
    // The list ends in end_of_segments; a null pointer here instead marks the end row of a level's
    // piece list.
    const ProfileSegment* segments;
    int32_t max_score;
    float start_radius; // profile units
    float heat_rate;    // tool heat per second per degree-per-second of spin
};

// The heat rate of every piece in the game.
constexpr float wood_heat_rate = 0.003f;

// The fourteen target shapes. Overlapping segments take the lower value; slices under
// no segment keep the start radius.
namespace target_segments {
using S = ProfileSegment;
// Three groups of three ramps each, over slices 34 to 119, 187 to 324 and 392 to 477; the middle
// group's second ramp is twice as long as the outer ones'.
inline constexpr S shape1[] = {
    {ramp, 34, 51, 0.5f, 0.3f},   {ramp, 51, 102, 0.3f, 0.3f},
    {ramp, 102, 119, 0.3f, 0.5f}, {ramp, 187, 204, 0.5f, 0.3f},
    {ramp, 204, 307, 0.3f, 0.3f}, {ramp, 307, 324, 0.3f, 0.5f},
    {ramp, 392, 409, 0.5f, 0.3f}, {ramp, 409, 460, 0.3f, 0.3f},
    {ramp, 460, 477, 0.3f, 0.5f}, end_of_segments,
};
inline constexpr S shape2[] = {
    {ramp, 102, 204, 0.5f, 0.1f},
    {sine_bump, 204, 307, 0.5f, 0.3f},
    {ramp, 307, 409, 0.1f, 0.5f},
    end_of_segments,
};
inline constexpr S shape3[] = {
    {sine_bump, 128, 384, 0.7f, 0.5f},
    end_of_segments,
};
inline constexpr S shape4[] = {
    {ramp, 86, 128, 0.5f, 0.1f},
    {ramp, 128, 170, 0.1f, 0.5f},
    {ramp, 214, 256, 0.5f, 0.1f},
    {ramp, 256, 298, 0.1f, 0.5f},
    {ramp, 342, 384, 0.5f, 0.1f},
    {ramp, 384, 426, 0.1f, 0.5f},
    end_of_segments,
};
inline constexpr S shape5[] = {
    {ramp, 34, 51, 0.5f, 0.3f},
    {ramp, 51, 68, 0.3f, 0.5f},
    {ramp, 85, 102, 0.5f, 0.3f},
    {ramp, 102, 119, 0.3f, 0.5f},
    {ramp, 136, 153, 0.5f, 0.3f},
    {ramp, 153, 170, 0.3f, 0.5f},
    {ramp, 341, 358, 0.5f, 0.3f},
    {ramp, 358, 375, 0.3f, 0.5f},
    {ramp, 392, 409, 0.5f, 0.3f},
    {ramp, 409, 426, 0.3f, 0.5f},
    {ramp, 443, 460, 0.5f, 0.3f},
    {ramp, 460, 477, 0.3f, 0.5f},
    end_of_segments,
};
inline constexpr S shape6[] = {
    {sine_bump, 102, 204, 0.5f, 0.1f},
    {sine_bump, 204, 307, 0.5f, 0.1f},
    {sine_bump, 307, 409, 0.5f, 0.1f},
    end_of_segments,
};
// The last ramp spans slices 102 to 409, the same slices as the three bumps before it, so each of
// those slices lies under two segments.
inline constexpr S shape7[] = {
    {sine_bump, 102, 204, 0.1f, 0.5f}, {sine_bump, 204, 307, 0.1f, 0.5f},
    {sine_bump, 307, 409, 0.1f, 0.5f}, {ramp, 409, 451, 0.1f, 0.5f},
    {ramp, 102, 409, 0.2f, 0.4f},      end_of_segments,
};
inline constexpr S shape8[] = {
    {ramp, 60, 102, 0.5f, 0.1f},       {sine_bump, 102, 204, 0.1f, 0.5f},
    {sine_bump, 204, 307, 0.1f, 0.5f}, {sine_bump, 307, 409, 0.1f, 0.5f},
    {ramp, 409, 451, 0.1f, 0.5f},      end_of_segments,
};
// The ramp over 128 to 384 overlaps the end of the first bump (86 to 170) and the start of the
// second (342 to 426).
inline constexpr S shape9[] = {
    {sine_bump, 86, 170, 0.5f, 0.2f},
    {ramp, 128, 384, 0.1f, 0.1f},
    {sine_bump, 342, 426, 0.5f, 0.2f},
    end_of_segments,
};
inline constexpr S shape10[] = {
    {ramp, 0, 102, 0.5f, 0.1f},   {sine_bump, 102, 204, 0.1f, 0.5f},
    {ramp, 204, 307, 0.1f, 0.1f}, {sine_bump, 307, 409, 0.1f, 0.5f},
    {ramp, 409, 512, 0.1f, 0.5f}, end_of_segments,
};
inline constexpr S shape11[] = {
    {ramp, 0, 239, 0.1f, 0.1f},
    {sine_bump, 239, 273, 0.1f, 0.5f},
    {ramp, 273, 512, 0.1f, 0.1f},
    end_of_segments,
};
inline constexpr S shape12[] = {
    {ramp, 0, 64, 0.1f, 0.5f},
    {ramp, 128, 460, 0.5f, 0.1f},
    {sine_bump, 443, 477, 0.4f, 0.3f},
    {ramp, 460, 512, 0.3f, 0.3f},
    end_of_segments,
};
// The first bump spans 0 to 512, so all three later bumps lie over it.
inline constexpr S shape13[] = {
    {sine_bump, 0, 512, 0.1f, 1.0f},
    {sine_bump, 102, 204, 1.0f, 0.5f},
    {sine_bump, 204, 307, 1.0f, 0.5f},
    {sine_bump, 307, 409, 1.0f, 0.5f},
    end_of_segments,
};
inline constexpr S shape14[] = {
    {sine_bump, 0, 102, 0.8f, 0.1f},   {sine_bump, 102, 204, 0.8f, 1.0f},
    {sine_bump, 204, 307, 0.8f, 0.1f}, {sine_bump, 307, 409, 0.8f, 1.0f},
    {sine_bump, 409, 512, 0.8f, 0.1f}, end_of_segments,
};

// Each count includes the end marker: shape1 holds nine segments plus end_of_segments, making ten.
// Adding or removing a row without changing its count here fails to compile.
static_assert(std::size(shape1) == 10 && std::size(shape2) == 4 && std::size(shape3) == 2);
static_assert(std::size(shape4) == 7 && std::size(shape5) == 13 && std::size(shape6) == 4);
static_assert(std::size(shape7) == 6 && std::size(shape8) == 6 && std::size(shape9) == 4);
static_assert(std::size(shape10) == 6 && std::size(shape11) == 4 && std::size(shape12) == 5);
static_assert(std::size(shape13) == 5 && std::size(shape14) == 6);
} // namespace target_segments

// Target shapes by number: target_shapes[n - 1] is shape n.
inline constexpr const ProfileSegment* target_shapes[] = {
    target_segments::shape1,  target_segments::shape2,  target_segments::shape3,
    target_segments::shape4,  target_segments::shape5,  target_segments::shape6,
    target_segments::shape7,  target_segments::shape8,  target_segments::shape9,
    target_segments::shape10, target_segments::shape11, target_segments::shape12,
    target_segments::shape13, target_segments::shape14,
};
// Adding a shape means a new row here, a new count above, and the next number for target_shape.
static_assert(std::size(target_shapes) == 14);

// Counts from one: target_shape(1) is target_shapes[0], that is shape1. Expects a number from 1 to
// 14; it is not checked.
inline constexpr const ProfileSegment* target_shape(int32_t number) {
    return target_shapes[number - 1];
}

// The piece's target: a cylinder of its start radius with every segment carved into it.
void build_target_profile(const PieceSpec& piece, float* out);
