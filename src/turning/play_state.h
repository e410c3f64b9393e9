#pragma once

#include "base/matrix.h"
#include "base/vec3.h"
#include "turning/spring.h"
#include "turning/step_input.h"

#include <cstdint>

// Everything the play update moves from frame to frame.
struct PlayState {
    Spring spin;             // degrees per second; target 1000 while the motor runs
    float spin_angle = 0;    // degrees
    Spring lift;             // height of the piece above its mount: 0 mounted, 20 raised
    Spring tool_reach;       // distance of the tool from the axis, world units
    Spring hud_slide;        // HUD slide-in offset, pixels
    Spring camera_stiffness; // stiffness of camera_eye, soft at level start
    Spring3 camera_eye;      // eye of the lathe view
    Spring pan_velocity;     // speed of look_x along the axis
    float look_x = 0;        // the lathe view looks at (look_x, 0, 0)
    bool walking = false;    // first-person walk through the room
    vec3 walker_pos;
    Spring3 walk_velocity;
    bool motor_on = false;
    bool motor_stopped = false; // switched off on this piece: finish once the spin dies
    int32_t piece_index = 0;
    bool piece_exploded = false;
    float explode_timer = 0;
};

// What the player's hands hand to the simulation, copied from each step's record
// (turning/step_input.h); the play update only reads it.
struct PlayControls {
    HandsState hands;
    bool quit_requested = false; // the player left the level
    // The lathe view of the step: maps the pointer onto the lathe. Made from the state and
    // the record alone (the window size the record names), never from the window drawn.
    LatheView lathe_view{};
};
