/*
 * Checks that a step's record could have come from a player's hands, and empties a record between
 * steps. step_input_fault runs its tests in a fixed order and returns the first refusal it meets,
 * so a record with several faults names only the earliest. The hands are tested by walking the
 * hands_fields table over the raw bytes of HandsState, reading each field at its offset in the way
 * its coding says. Every message is a fixed string except a hands refusal, which is formatted into
 * a buffer of the calling thread that the next hands refusal on that thread overwrites.
 */
#include "turning/step_input.h"

#include <cmath>
#include <cstdio>
#include <cstring>

// Refuses 0, anything above last_action_kind, and the two numbers the enum leaves without an
// action.
bool known_action(uint8_t kind) {
    return kind >= 1 && kind <= last_action_kind && kind != 9 && kind != 10;
}

// The hands are left as they are, since they carry over into the next step; clearing the vectors
// keeps their storage.
void clear_step_input(StepInput& input) {
    input.dt = step_seconds;
    input.pan_set = false;
    input.pan_speed = 0;
    input.actions.clear();
    input.door_visit = false;
    input.door_purchases.clear();
    input.paid.clear();
    input.closed = false;
    input.before_fixed_steps = false;
}

namespace {
const char* hands_fault(const HandsState& hands) {
    const auto* base = reinterpret_cast<const unsigned char*>(&hands);
    for (const HandsField& field : hands_fields) {
        const unsigned char* at = base + field.offset;
        bool fine = true;
        switch (field.coding) {
        case HandsCoding::pixels:
        case HandsCoding::real: {
            // A pixels field is two floats in a row and a real field is one, so the pointer reads
            // its floats at offset and offset + 4.
            const int n = field.coding == HandsCoding::pixels ? 2 : 1;
            for (int i = 0; i < n; ++i) {
                float v;
                std::memcpy(&v, at + i * sizeof v, sizeof v);
                // For the pointer and the yaw the bounds are plus and minus `unbounded`, so only
                // finiteness decides.
                fine = fine && std::isfinite(v) && v >= field.lo && v <= field.hi;
            }
            break;
        }
        case HandsCoding::size:
            for (int i = 0; i < 2; ++i) {
                int32_t v;
                std::memcpy(&v, at + i * sizeof v, sizeof v);
                // Reads view_width and then the view_height that follows it, each within 0 to
                // largest_view, so a negative size is refused.
                fine = fine && v >= field.lo && v <= field.hi;
            }
            break;
        case HandsCoding::bits:
            // With hi at 15, only the four bits w, s, a and d (1 + 2 + 4 + 8) pass.
            fine = *at <= field.hi;
            break;
        }
        if (!fine) {
            // The messages a refusal gives, one per field.
            static thread_local char message[64];
            std::snprintf(message, sizeof message, "a %s out of range", field.what);
            return message;
        }
    }
    return nullptr;
}
} // namespace

const char* step_input_fault(const StepInput& input) {
    // Written as a negated range test so that a NaN dt, which fails every comparison, is refused
    // too.
    if (!(input.dt >= 0 && input.dt <= max_frame_seconds))
        return "a time step outside 0 to 0.2 s";
    // An exact comparison: only a frame of a replay made before fixed steps may carry its own dt.
    if (!input.before_fixed_steps && input.dt != step_seconds)
        return "a step of its own length";
    if (const char* fault = hands_fault(input.hands))
        return fault;
    if (input.pan_set && !std::isfinite(input.pan_speed))
        return "a view slide that is not a finite number";
    // Each of the three lists is capped on its own at max_step_actions.
    if (input.actions.size() > max_step_actions || input.door_purchases.size() > max_step_actions ||
        input.paid.size() > max_step_actions)
        return "more actions in a step than a player can make";
    for (const PlayAction& a : input.actions) {
        if (!known_action(static_cast<uint8_t>(a.kind)))
            return "an action the game does not know";
        // Only a cut press carries a position; the x and y of any other action go unchecked.
        if (a.kind == ActionKind::cut_press && (!std::isfinite(a.x) || !std::isfinite(a.y)))
            return "a position that is not a finite number";
    }
    return nullptr;
}
