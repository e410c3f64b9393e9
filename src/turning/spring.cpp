/*
 * Moves springs toward their targets in explicit Euler steps of at most 0.02 s each; a Spring3
 * moves each axis on its own.
 */
#include "turning/spring.h"

namespace {
// One explicit step of length h, from the values before the step.
inline void step(float& value, float& velocity, float target, float h, float k, float c) {
    float a = k * (target - value) - c * velocity;
    // The value moves with the velocity from before the step, and the velocity is updated only
    // afterwards.
    value += velocity * h;
    velocity += a * h;
}

template <typename Step> void sub_steps(float dt, Step take) {
    float remaining = dt;
    while (remaining > 0.02f) {
        take(0.02f);
        remaining -= 0.02f;
    }
    // The remainder: a dt of 0.05 gives steps of 0.02, 0.02 and about 0.01, and a dt of 0 takes
    // one empty step.
    take(remaining);
}
} // namespace

void Spring::advance(float dt, float k, float c) {
    sub_steps(dt, [&](float h) { step(value, velocity, target, h, k, c); });
}

void Spring3::advance(float dt, float k, float c) {
    sub_steps(dt, [&](float h) {
        step(value.x, velocity.x, target.x, h, k, c);
        step(value.y, velocity.y, target.y, h, k, c);
        step(value.z, velocity.z, target.z, h, k, c);
    });
}
