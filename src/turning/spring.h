#pragma once

#include "base/vec3.h"

// A damped spring that pulls `value` towards `target`. Every smooth motion in the game
// uses one, advanced in sub-steps of at most 0.02 s so that it moves the same at any
// frame rate.
struct Spring {
    float value = 0;
    float velocity = 0;
    float target = 0;

    void advance(float dt, float stiffness, float damping);
};

// Three springs in one, each component advanced on its own.
struct Spring3 {
    vec3 value;
    vec3 velocity;
    vec3 target;

    void advance(float dt, float stiffness, float damping);
};

// The stiffness and damping pairs in use.
constexpr float soft_stiffness = 10, soft_damping = 6.3245554f;
constexpr float medium_stiffness = 100, medium_damping = 20;
constexpr float firm_stiffness = 300, firm_damping = 34.641018f;
constexpr float stiff_stiffness = 1000, stiff_damping = 63.245552f;
