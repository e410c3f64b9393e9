/*
 * Turns a recorded game into file bytes and back. write_replay lays out the header, each level's
 * step data packed with zlib, and an end record sealed by a CRC-32. read_replay walks the same
 * layout through bounds-checked Readers and enforces the caller's limits on total steps and
 * unpacked bytes before anything is unpacked. Within a level, steps are delta-coded: encode_step
 * writes only the hands fields whose bytes changed since the previous step, and StepDecoder undoes
 * this in the same order. Because the decoder keeps the previous step as shared state, a level's
 * steps must be decoded from its first step, one after another. Version 1 files, whose frames
 * carry their own time, are read through a separate frame decoder.
 */
#include "replay/replay_format.h"

#include "base/format.h"

#include <cmath>
#include <cstring>
#include <zlib.h>

namespace {

// The first format's frames: which parts differ from the frame before.
constexpr uint8_t has_dt = 0x01, has_pointer = 0x02, has_view = 0x04, has_keys = 0x08,
                  has_camera = 0x10, has_pan = 0x20, has_extras = 0x40;
// All seven part bits of a version 1 frame; a parts byte with any other bit set is refused.
constexpr uint8_t v1_known_parts = 0x7f;
// The extras (both formats): actions, a visit at the shop door, pieces paid, the game closed.
constexpr uint8_t extra_actions = 0x01, extra_door = 0x02, extra_paid = 0x04, extra_closed = 0x08;
// The four extra bits together; an extras byte with any higher bit set is refused.
constexpr uint8_t known_extras = 0x0f;
// How the pointer moved: two floats, or whole pixels as two zigzag deltas.
constexpr uint8_t pointer_floats = 0, pointer_pixels = 1;

// ---- writing ---------------------------------------------------------------------------

void put_u8(std::vector<uint8_t>& out, uint8_t v) {
    out.push_back(v);
}
// Little-endian, low byte first: 0x1234 is written as 0x34 0x12.
void put_u16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void put_u32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void put_u64(std::vector<uint8_t>& out, uint64_t v) {
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void put_f32(std::vector<uint8_t>& out, float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    put_u32(out, bits);
}
// Seven bits per byte, lowest first, with the high bit set on every byte except the last. For
// example, 300 is written as 0xAC 0x02. A 64-bit value takes at most ten bytes.
void put_varint(std::vector<uint8_t>& out, uint64_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<uint8_t>(v | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<uint8_t>(v));
}
// Folds signed values into unsigned ones so that small magnitudes of either sign give short
// varints: 0→0, -1→1, 1→2, -2→3. The right shift by 63 gives all ones for a negative value and
// zero otherwise.
uint64_t zigzag(int64_t v) {
    return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63);
}
// The inverse of zigzag. For example, 3 gives 1 ^ -1 = -2, and 6 gives 3.
int64_t unzigzag(uint64_t v) {
    return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1);
}

// A whole pixel that a delta of whole pixels can reach.
bool whole(float v) {
    // The value must be finite, integral and below 1e9 in magnitude, so that the cast to int64 is
    // exact. 12.0 passes; 12.5, infinity and NaN do not.
    return std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e9f;
}

// ---- reading ---------------------------------------------------------------------------

class Reader {
  public:
    // A cursor over [p, end). Every read first checks the bytes left and throws ReplayError naming
    // `what` instead of reading past the end.
    Reader(const uint8_t* p, const uint8_t* end, const char* what)
        : p_(p), end_(end), what_(what) {}
    void need(size_t n) {
        // Comparing the bytes left, rather than advancing p_ by n first, keeps a huge n from
        // overflowing the pointer.
        if (static_cast<size_t>(end_ - p_) < n)
            throw ReplayError(format_string("cut short in %s", what_));
    }
    uint8_t u8() {
        need(1);
        return *p_++;
    }
    uint16_t u16() {
        need(2);
        uint16_t v = static_cast<uint16_t>(p_[0] | (p_[1] << 8));
        p_ += 2;
        return v;
    }
    uint32_t u32() {
        need(4);
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<uint32_t>(p_[i]) << (8 * i);
        p_ += 4;
        return v;
    }
    uint64_t u64() {
        // The low word is read in its own statement, so the two u32 reads happen in a fixed order,
        // low word first, matching put_u64.
        uint64_t lo = u32();
        return lo | (static_cast<uint64_t>(u32()) << 32);
    }
    float f32() {
        uint32_t bits = u32();
        float v;
        std::memcpy(&v, &bits, 4);
        return v;
    }
    uint64_t varint() {
        uint64_t v = 0;
        // Accepts at most ten bytes (shifts 0 to 63). A tenth byte that still has its continuation
        // bit set is refused.
        for (int shift = 0; shift < 64; shift += 7) {
            uint8_t b = u8();
            v |= static_cast<uint64_t>(b & 0x7f) << shift;
            if (!(b & 0x80))
                return v;
        }
        throw ReplayError(format_string("a number too long in %s", what_));
    }
    // Returns a pointer into the caller's buffer, not a copy. It stays valid only as long as that
    // buffer does.
    const uint8_t* bytes(size_t n) {
        need(n);
        const uint8_t* at = p_;
        p_ += n;
        return at;
    }
    // Lets a new Reader, with its own name for messages, continue where this one stopped.
    // read_replay does this section by section.
    const uint8_t* at() const { return p_; }
    bool at_end() const { return p_ == end_; }

  private:
    const uint8_t* p_;
    const uint8_t* end_;
    const char* what_;
};

// Only these two kinds carry a one-byte value after the kind byte.
bool action_has_value(ActionKind kind) {
    return kind == ActionKind::select_slot || kind == ActionKind::shop_buy;
}

// Unpacks a level's frame data, never beyond `room` bytes and never beyond what the level
// says it holds.
std::vector<uint8_t> unpack(const uint8_t* packed, size_t packed_size, size_t unpacked_size) {
    // The output is sized to the level's stated size, so inflate can never write more than that,
    // whatever the packed bytes hold.
    std::vector<uint8_t> out(unpacked_size);
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        throw ReplayError("the level data cannot be unpacked (zlib)");
    z.next_in = const_cast<Bytef*>(packed);
    z.avail_in = static_cast<uInt>(packed_size);
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    // A single call with Z_FINISH, because the whole packed input and all of the output room are
    // given at once.
    int rc = inflate(&z, Z_FINISH);
    // Z_BUF_ERROR with the output full means the stream had more to give than the stated size. The
    // same error with room left means the input ran out, which falls to the damaged case below.
    const bool more_than_said = rc == Z_BUF_ERROR && z.avail_out == 0;
    const size_t produced = out.size() - z.avail_out;
    const bool input_left = z.avail_in != 0;
    // The zlib state is freed before any of the checks below can throw.
    inflateEnd(&z);
    if (more_than_said)
        throw ReplayError("the level data unpack to more than the level says");
    if (rc != Z_STREAM_END)
        throw ReplayError("the level data are damaged (zlib)");
    if (produced != unpacked_size)
        throw ReplayError("the level data unpack to less than the level says");
    // Bytes inside the packed size but after the end of the zlib stream.
    if (input_left)
        throw ReplayError("bytes after the level's packed data");
    return out;
}

// compressBound gives compress2 room for the worst case, and the buffer is then trimmed to what
// was actually produced.
std::vector<uint8_t> pack(const std::vector<uint8_t>& data) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::vector<uint8_t> out(size);
    if (compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()),
                  Z_BEST_COMPRESSION) != Z_OK)
        throw ReplayError("the level data cannot be packed (zlib)");
    out.resize(size);
    return out;
}

} // namespace

namespace {

// ---- steps ------------------------------------------------------------------------------
//
// A step is coded against the one before: a byte saying which parts follow, with one bit
// per row of the hands' table (a field that changed), then the view slide and the extras.
constexpr uint8_t step_has_pan = 0x40, step_has_extras = 0x80;
// Fields take bits 0 to 5 of the parts byte, because bits 6 and 7 mark the pan and the extras.
static_assert(hands_field_count <= 6, "the parts byte holds six fields of the hands");
// A step's extras: actions, the walker at the shop door, pieces paid, the game closed.
constexpr uint8_t step_known_extras = extra_actions | extra_door | extra_paid | extra_closed;

// Reaches a field inside HandsState through its byte offset from the hands table.
const unsigned char* field_at(const HandsState& hands, const HandsField& field) {
    return reinterpret_cast<const unsigned char*>(&hands) + field.offset;
}
unsigned char* field_at(HandsState& hands, const HandsField& field) {
    return reinterpret_cast<unsigned char*>(&hands) + field.offset;
}
// The number of bytes encode_step compares for this field: 8 for pixels and size, 1 for bits, 4
// for real. An unknown coding gives 0, so that field is never marked as changed.
size_t field_size(const HandsField& field) {
    switch (field.coding) {
    case HandsCoding::pixels:
        return 2 * sizeof(float);
    case HandsCoding::size:
        return 2 * sizeof(int32_t);
    case HandsCoding::bits:
        return 1;
    case HandsCoding::real:
        return sizeof(float);
    }
    return 0;
}
// memcpy reads the float without alignment or aliasing trouble.
float float_at(const unsigned char* at, int i) {
    float v;
    std::memcpy(&v, at + i * sizeof v, sizeof v);
    return v;
}

// Writes the field's current value. Only the pixels coding uses `before`, to write a delta.
void encode_field(std::vector<uint8_t>& out, const HandsField& field, const unsigned char* now,
                  const unsigned char* before) {
    switch (field.coding) {
    case HandsCoding::pixels: {
        const float x = float_at(now, 0), y = float_at(now, 1);
        const float px = float_at(before, 0), py = float_at(before, 1);
        // When both points are whole, the change is written as deltas. For example, a move from
        // (100,200) to (103,198) becomes the form byte, zigzag(3)=6 and zigzag(-2)=3: three bytes
        // instead of the nine needed for two floats.
        if (whole(x) && whole(y) && whole(px) && whole(py)) {
            put_u8(out, pointer_pixels);
            put_varint(out, zigzag(static_cast<int64_t>(x) - static_cast<int64_t>(px)));
            put_varint(out, zigzag(static_cast<int64_t>(y) - static_cast<int64_t>(py)));
        } else {
            put_u8(out, pointer_floats);
            put_f32(out, x);
            put_f32(out, y);
        }
        break;
    }
    case HandsCoding::size:
        for (int i = 0; i < 2; ++i) {
            int32_t v;
            std::memcpy(&v, now + i * sizeof v, sizeof v);
            // Written as a uint32 varint, so a negative value becomes a large number, which
            // decode_field then refuses as above field.hi.
            put_varint(out, static_cast<uint32_t>(v));
        }
        break;
    case HandsCoding::bits:
        put_u8(out, *now);
        break;
    case HandsCoding::real:
        put_f32(out, float_at(now, 0));
        break;
    }
}

// On entry, `now` holds the previous step's value (decode_step copies the previous hands first),
// and a pixel delta is added to that value.
void decode_field(Reader& in, const HandsField& field, unsigned char* now) {
    switch (field.coding) {
    case HandsCoding::pixels: {
        const uint8_t form = in.u8();
        float v[2];
        if (form == pointer_pixels) {
            const float px = float_at(now, 0), py = float_at(now, 1);
            // The writer only uses deltas from a whole start, so a delta from a fractional point
            // cannot come from encode_field.
            if (!whole(px) || !whole(py))
                throw ReplayError("a pointer moved in whole pixels from a place between them");
            const int64_t dx = unzigzag(in.varint()), dy = unzigzag(in.varint());
            // Each delta is limited to ±2^30 pixels.
            if (dx < -(1 << 30) || dx > (1 << 30) || dy < -(1 << 30) || dy > (1 << 30))
                throw ReplayError("a pointer moved beyond any screen");
            v[0] = static_cast<float>(static_cast<int64_t>(px) + dx);
            v[1] = static_cast<float>(static_cast<int64_t>(py) + dy);
        } else if (form == pointer_floats) {
            v[0] = in.f32();
            v[1] = in.f32();
        } else {
            throw ReplayError("a pointer coded in a way the format does not know");
        }
        std::memcpy(now, v, sizeof v);
        break;
    }
    case HandsCoding::size:
        for (int i = 0; i < 2; ++i) {
            const uint64_t w = in.varint();
            // The bound comes from the field's row in the hands table. Values written from
            // negative int32s come out far above it.
            if (w > static_cast<uint64_t>(field.hi))
                throw ReplayError(format_string("a %s out of range", field.what));
            const auto v = static_cast<int32_t>(w);
            std::memcpy(now + i * sizeof v, &v, sizeof v);
        }
        break;
    case HandsCoding::bits:
        *now = in.u8();
        break;
    case HandsCoding::real: {
        const float v = in.f32();
        std::memcpy(now, &v, sizeof v);
        break;
    }
    }
}

// The layout is a count varint, then each action's kind byte, its value byte for valued kinds, and
// two floats for cut_press. decode_actions must read them back in exactly this order.
void encode_actions(std::vector<uint8_t>& out, const std::vector<PlayAction>& actions) {
    put_varint(out, actions.size());
    for (const PlayAction& a : actions) {
        put_u8(out, static_cast<uint8_t>(a.kind));
        if (action_has_value(a.kind))
            put_u8(out, static_cast<uint8_t>(a.value));
        if (a.kind == ActionKind::cut_press) {
            put_f32(out, a.x);
            put_f32(out, a.y);
        }
    }
}

void decode_actions(Reader& in, std::vector<PlayAction>& actions) {
    const uint64_t n = in.varint();
    // The count is checked before the loop, so a bogus count cannot cause a long loop or a large
    // vector.
    if (n > max_step_actions)
        throw ReplayError("more actions in a step than a player can make");
    for (uint64_t i = 0; i < n; ++i) {
        PlayAction a;
        const uint8_t kind = in.u8();
        // The kind is checked before the cast, so an out-of-range byte never becomes an
        // ActionKind.
        if (!known_action(kind))
            throw ReplayError("an action the game does not know");
        a.kind = static_cast<ActionKind>(kind);
        if (action_has_value(a.kind))
            a.value = static_cast<int8_t>(in.u8());
        if (a.kind == ActionKind::cut_press) {
            a.x = in.f32();
            a.y = in.f32();
        }
        actions.push_back(a);
    }
}

// Each payment is a piece byte followed by its amount, zigzag-coded because an amount may be
// negative.
void encode_paid(std::vector<uint8_t>& out, const std::vector<PiecePaid>& paid) {
    put_varint(out, paid.size());
    for (const PiecePaid& p : paid) {
        put_u8(out, static_cast<uint8_t>(p.piece));
        put_varint(out, zigzag(p.amount));
    }
}

void decode_paid(Reader& in, std::vector<PiecePaid>& paid) {
    const uint64_t n = in.varint();
    if (n > max_step_actions)
        throw ReplayError("more pieces paid in a step than a level has");
    for (uint64_t i = 0; i < n; ++i) {
        PiecePaid p;
        p.piece = static_cast<int8_t>(in.u8());
        const int64_t amount = unzigzag(in.varint());
        // The amount was written from an int32, so anything outside that range cannot come from
        // the writer.
        if (amount < INT32_MIN || amount > INT32_MAX)
            throw ReplayError("a payment beyond the money's range");
        p.amount = static_cast<int32_t>(amount);
        paid.push_back(p);
    }
}

// This mirrors encode_step exactly: the parts byte, the changed fields in table order, the pan,
// then the extras with actions before payments. The door and closed flags live in the extras byte
// and carry no payload.
void decode_step(Reader& in, StepInput& f, StepInput& prev) {
    const uint8_t parts = in.u8();
    // After clearing, the previous hands are copied in, so fields whose bit is unset keep their
    // last value.
    clear_step_input(f);
    f.hands = prev.hands;
    for (size_t i = 0; i < hands_field_count; ++i)
        if (parts & (1u << i))
            decode_field(in, hands_fields[i], field_at(f.hands, hands_fields[i]));
    if (parts & step_has_pan) {
        f.pan_set = true;
        f.pan_speed = in.f32();
    }
    if (parts & step_has_extras) {
        const uint8_t extras = in.u8();
        if (extras & ~step_known_extras)
            throw ReplayError("a step with parts the format does not know");
        if (extras & extra_actions)
            decode_actions(in, f.actions);
        f.door_visit = extras & extra_door;
        if (extras & extra_paid)
            decode_paid(in, f.paid);
        f.closed = extras & extra_closed;
    }
    // The reference is updated only after the whole step has decoded, so a throw earlier in the
    // step leaves `prev` untouched.
    prev.hands = f.hands;
}

// A frame of a replay made before fixed steps, coded against the one before (`prev`).
// Those files stay data: they still play back, serve as best runs and verify here.
void decode_frame_v1(Reader& in, StepInput& f, StepInput& prev) {
    const uint8_t parts = in.u8();
    if (parts & ~v1_known_parts)
        throw ReplayError("a frame with parts the format does not know");
    clear_step_input(f);
    f.before_fixed_steps = true;
    f.dt = (parts & has_dt) ? in.f32() : prev.dt;
    f.hands.pointer[0] = prev.hands.pointer[0];
    f.hands.pointer[1] = prev.hands.pointer[1];
    if (parts & has_pointer) {
        const uint8_t form = in.u8();
        if (form == pointer_pixels) {
            if (!whole(prev.hands.pointer[0]) || !whole(prev.hands.pointer[1]))
                throw ReplayError("a pointer moved in whole pixels from a place between them");
            const int64_t dx = unzigzag(in.varint()), dy = unzigzag(in.varint());
            if (dx < -(1 << 30) || dx > (1 << 30) || dy < -(1 << 30) || dy > (1 << 30))
                throw ReplayError("a pointer moved beyond any screen");
            f.hands.pointer[0] =
                static_cast<float>(static_cast<int64_t>(prev.hands.pointer[0]) + dx);
            f.hands.pointer[1] =
                static_cast<float>(static_cast<int64_t>(prev.hands.pointer[1]) + dy);
        } else if (form == pointer_floats) {
            f.hands.pointer[0] = in.f32();
            f.hands.pointer[1] = in.f32();
        } else {
            throw ReplayError("a pointer coded in a way the format does not know");
        }
    }
    f.hands.view_width = prev.hands.view_width;
    f.hands.view_height = prev.hands.view_height;
    if (parts & has_view) {
        const uint64_t w = in.varint(), h = in.varint();
        // Window sizes above 65535 in either direction are refused.
        if (w > 65535 || h > 65535)
            throw ReplayError("a window size out of range");
        f.hands.view_width = static_cast<int32_t>(w);
        f.hands.view_height = static_cast<int32_t>(h);
    }
    f.hands.held_keys = (parts & has_keys) ? in.u8() : prev.hands.held_keys;
    f.hands.camera_yaw = prev.hands.camera_yaw;
    f.hands.camera_pitch = prev.hands.camera_pitch;
    f.hands.camera_distance = prev.hands.camera_distance;
    if (parts & has_camera) {
        const uint8_t camera = in.u8();
        // Bits 1, 2 and 4 mark yaw, pitch and distance. Each set bit is followed by a float, in
        // that order.
        if (camera & ~7)
            throw ReplayError("a camera change the format does not know");
        if (camera & 1)
            f.hands.camera_yaw = in.f32();
        if (camera & 2)
            f.hands.camera_pitch = in.f32();
        if (camera & 4)
            f.hands.camera_distance = in.f32();
    }
    if (parts & has_pan) {
        f.pan_set = true;
        f.pan_speed = in.f32();
    }
    if (parts & has_extras) {
        const uint8_t extras = in.u8();
        if (extras & ~known_extras)
            throw ReplayError("a frame with parts the format does not know");
        if (extras & extra_actions)
            decode_actions(in, f.actions);
        if (extras & extra_door) {
            f.door_visit = true;
            const uint64_t n = in.varint();
            if (n > max_step_actions)
                throw ReplayError("more purchases in a visit than the shop has tools");
            for (uint64_t i = 0; i < n; ++i)
                f.door_purchases.push_back(static_cast<int8_t>(in.u8()));
        }
        if (extras & extra_paid)
            decode_paid(in, f.paid);
        f.closed = extras & extra_closed;
    }
    // Both the time and the hands carry over to the next frame.
    prev.dt = f.dt;
    prev.hands = f.hands;
}

} // namespace

// Bit i of the parts byte is set when field i's bytes differ from the previous step's. A step
// whose hands did not change, with no pan and no extras, is written as the single byte 0.
void encode_step(std::vector<uint8_t>& out, const StepInput& f, StepInput& prev) {
    uint8_t parts = 0;
    for (size_t i = 0; i < hands_field_count; ++i) {
        const HandsField& field = hands_fields[i];
        if (std::memcmp(field_at(f.hands, field), field_at(prev.hands, field), field_size(field)))
            parts |= static_cast<uint8_t>(1u << i);
    }
    if (f.pan_set)
        parts |= step_has_pan;
    uint8_t extras = 0;
    if (!f.actions.empty())
        extras |= extra_actions;
    if (f.door_visit)
        extras |= extra_door;
    if (!f.paid.empty())
        extras |= extra_paid;
    if (f.closed)
        extras |= extra_closed;
    if (extras)
        parts |= step_has_extras;

    put_u8(out, parts);
    for (size_t i = 0; i < hands_field_count; ++i)
        if (parts & (1u << i))
            encode_field(out, hands_fields[i], field_at(f.hands, hands_fields[i]),
                         field_at(prev.hands, hands_fields[i]));
    if (parts & step_has_pan)
        put_f32(out, f.pan_speed);
    if (parts & step_has_extras) {
        // The door and closed flags are bits of the extras byte itself, so only the actions and
        // payments need a payload after it.
        put_u8(out, extras);
        if (extras & extra_actions)
            encode_actions(out, f.actions);
        if (extras & extra_paid)
            encode_paid(out, f.paid);
    }
    // Only the hands serve as the reference for the next step. The pan and the extras are coded
    // afresh in each step.
    prev.hands = f.hands;
}

// The data is not copied and must outlive the decoder. previous_ starts as a default record, which
// is the reference the writer uses for a level's first step.
StepDecoder::StepDecoder(const uint8_t* data, size_t size, uint16_t format_version)
    : p_(data), end_(data + size), version_(format_version) {
    // The frames of the first format start from a record with no time.
    if (version_ == 1)
        previous_.dt = 0;
}

// p_ moves forward only once the step has decoded and passed step_input_fault, so a step that
// fails does not advance the position.
void StepDecoder::next(StepInput& step) {
    Reader in(p_, end_, version_ == 1 ? "a frame" : "a step");
    if (version_ == 1)
        decode_frame_v1(in, step, previous_);
    else
        decode_step(in, step, previous_);
    // A non-null message means the decoded step could not come from a player.
    if (const char* fault = step_input_fault(step))
        throw ReplayError(fault);
    p_ = in.at();
}

// The layout follows the header comment, and the CRC covers every byte written before it.
std::vector<uint8_t> write_replay(const ReplayFile& r) {
    std::vector<uint8_t> out;
    out.reserve(256);
    for (char c : replay_magic)
        out.push_back(static_cast<uint8_t>(c));
    put_u16(out, r.format_version);
    // The game version is cut to 255 bytes so its length fits in one byte.
    const size_t version_length = std::min<size_t>(r.game_version.size(), 255);
    put_u8(out, static_cast<uint8_t>(version_length));
    for (size_t i = 0; i < version_length; ++i)
        out.push_back(static_cast<uint8_t>(r.game_version[i]));
    put_u64(out, r.tables_hash);
    put_u64(out, r.seed);
    put_u64(out, static_cast<uint64_t>(r.start_time));
    // The flags byte exists only from version 2 on; read_replay expects it under the same
    // condition.
    if (r.format_version >= 2)
        put_u8(out, r.paced ? replay_paced : 0);
    for (const LevelSection& level : r.levels) {
        // Each level is packed on its own. Its sizes and step count are stored as u32.
        const std::vector<uint8_t> packed = pack(level.data);
        put_u8(out, 'L');
        put_u8(out, static_cast<uint8_t>(level.level));
        put_u32(out, level.steps);
        put_u32(out, static_cast<uint32_t>(level.data.size()));
        put_u32(out, static_cast<uint32_t>(packed.size()));
        out.insert(out.end(), packed.begin(), packed.end());
        put_u8(out, static_cast<uint8_t>(level.end));
        put_u32(out, static_cast<uint32_t>(level.money));
        put_u64(out, level.state_hash);
    }
    put_u8(out, 'E');
    put_u8(out, static_cast<uint8_t>(r.end));
    put_u32(out, static_cast<uint32_t>(r.final_money));
    // crc32 started from 0 is zlib's ordinary CRC-32.
    put_u32(out, static_cast<uint32_t>(crc32(0, out.data(), static_cast<uInt>(out.size()))));
    return out;
}

// Each section is read through a fresh Reader started where the previous one stopped, so a message
// names the part being read. The assignment `in = level` carries the position on to the next
// section.
ReplayFile read_replay(const uint8_t* data, size_t size, const ReplayReadLimits& limits) {
    ReplayFile r;
    Reader in(data, data + size, "the header");
    // The size is checked first, so a file shorter than the magic is reported as the wrong magic
    // rather than as cut short.
    if (size < sizeof replay_magic ||
        std::memcmp(in.bytes(sizeof replay_magic), replay_magic, sizeof replay_magic) != 0)
        throw ReplayError("not a Karvelon replay (wrong magic)");
    r.format_version = in.u16();
    // Versions 1 up to replay_format_version are accepted.
    if (r.format_version < 1 || r.format_version > replay_format_version)
        throw ReplayError(
            format_string("replay format version %u, this build reads versions 1 to %u",
                          unsigned(r.format_version), unsigned(replay_format_version)));
    const uint8_t version_length = in.u8();
    const uint8_t* version = in.bytes(version_length);
    r.game_version.assign(reinterpret_cast<const char*>(version), version_length);
    r.tables_hash = in.u64();
    r.seed = in.u64();
    r.start_time = static_cast<int64_t>(in.u64());
    if (r.format_version >= 2) {
        const uint8_t flags = in.u8();
        // Any flag bit other than replay_paced is refused.
        if (flags & ~replay_paced)
            throw ReplayError("a header flag the format does not know");
        r.paced = flags & replay_paced;
    }

    size_t unpacked_total = 0;
    uint64_t steps_total = 0;
    // The loop ends only at an 'E' section or by throwing.
    for (;;) {
        Reader section(in.at(), data + size, "a section");
        const uint8_t tag = section.u8();
        if (tag == 'E') {
            Reader end(section.at(), data + size, "the end of the game");
            const uint8_t how = end.u8();
            // Only 0 (finished) and 1 (closed) are known.
            if (how > 1)
                throw ReplayError("the game ends in a way the format does not know");
            r.end = static_cast<GameEnd>(how);
            r.final_money = static_cast<int32_t>(end.u32());
            // The checksum covers everything up to and including the final money, just as
            // write_replay computed it.
            const size_t covered = static_cast<size_t>(end.at() - data);
            const uint32_t crc = end.u32();
            if (crc != static_cast<uint32_t>(crc32(0, data, static_cast<uInt>(covered))))
                throw ReplayError("the file is damaged (its checksum does not match)");
            // Nothing may follow the CRC.
            if (!end.at_end())
                throw ReplayError("bytes after the end of the game");
            return r;
        }
        if (tag != 'L')
            throw ReplayError("a section the format does not know");
        const int32_t index = static_cast<int32_t>(r.levels.size()) + 1;
        // The index only chooses the label used in messages.
        Reader level(section.at(), data + size, index <= 6 ? "a level" : "a level beyond the last");
        LevelSection s;
        s.level = level.u8();
        s.steps = level.u32();
        const uint32_t unpacked = level.u32();
        const uint32_t packed = level.u32();
        steps_total += s.steps;
        // The total is checked across all levels, before any unpacking; with the default limit,
        // more than 4194304 steps in the whole game are refused.
        if (steps_total > limits.max_steps)
            throw ReplayError(format_string("level %d: more than %llu steps", int(s.level + 1),
                                            static_cast<unsigned long long>(limits.max_steps)));
        // Written as a subtraction so that unpacked_total + unpacked cannot overflow.
        // unpacked_total never exceeds the limit, so the subtraction cannot wrap. ReplayRunner
        // recognises this message by its "bytes unpacked" text.
        if (unpacked > limits.max_unpacked_bytes - unpacked_total)
            throw ReplayError(format_string("level %d: frame data beyond %zu bytes unpacked",
                                            int(s.level + 1), limits.max_unpacked_bytes));
        // A step takes one byte at least.
        if (s.steps > unpacked)
            throw ReplayError(
                format_string("level %d: more steps than its data can hold", int(s.level + 1)));
        // Ten steps, for example, cannot fit in nine bytes.
        unpacked_total += unpacked;
        const uint8_t* bytes = level.bytes(packed);
        // unpack insists on exactly `unpacked` bytes out, with no packed bytes left over.
        s.data = unpack(bytes, packed, unpacked);
        const uint8_t how = level.u8();
        if (how > 1)
            throw ReplayError("a level ends in a way the format does not know");
        s.end = static_cast<LevelEnd>(how);
        // Cast back to signed, reversing the writer's cast.
        s.money = static_cast<int32_t>(level.u32());
        s.state_hash = level.u64();
        r.levels.push_back(std::move(s));
        in = level;
    }
}
