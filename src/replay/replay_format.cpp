#include "replay/replay_format.h"

#include "base/format.h"

#include <cmath>
#include <cstring>
#include <zlib.h>

namespace {

// Which parts of a frame differ from the frame before.
constexpr uint8_t has_dt = 0x01, has_pointer = 0x02, has_view = 0x04, has_keys = 0x08,
                  has_camera = 0x10, has_pan = 0x20, has_extras = 0x40;
constexpr uint8_t known_parts = 0x7f;
// The extras: actions, a visit at the shop door, pieces paid, the game closed.
constexpr uint8_t extra_actions = 0x01, extra_door = 0x02, extra_paid = 0x04,
                  extra_closed = 0x08;
constexpr uint8_t known_extras = 0x0f;
// How the pointer moved: two floats, or whole pixels as two zigzag deltas.
constexpr uint8_t pointer_floats = 0, pointer_pixels = 1;

// ---- writing ---------------------------------------------------------------------------

void put_u8(std::vector<uint8_t>& out, uint8_t v) {
    out.push_back(v);
}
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
void put_varint(std::vector<uint8_t>& out, uint64_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<uint8_t>(v | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<uint8_t>(v));
}
uint64_t zigzag(int64_t v) {
    return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63);
}
int64_t unzigzag(uint64_t v) {
    return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1);
}

bool same_bits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}
// A whole pixel that a delta of whole pixels can reach.
bool whole(float v) {
    return std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e9f;
}

// ---- reading ---------------------------------------------------------------------------

class Reader {
  public:
    Reader(const uint8_t* p, const uint8_t* end, const char* what) : p_(p), end_(end), what_(what) {}
    void need(size_t n) {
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
        for (int shift = 0; shift < 64; shift += 7) {
            uint8_t b = u8();
            v |= static_cast<uint64_t>(b & 0x7f) << shift;
            if (!(b & 0x80))
                return v;
        }
        throw ReplayError(format_string("a number too long in %s", what_));
    }
    const uint8_t* bytes(size_t n) {
        need(n);
        const uint8_t* at = p_;
        p_ += n;
        return at;
    }
    const uint8_t* at() const { return p_; }
    bool at_end() const { return p_ == end_; }

  private:
    const uint8_t* p_;
    const uint8_t* end_;
    const char* what_;
};

bool action_has_value(ActionKind kind) {
    return kind == ActionKind::select_slot || kind == ActionKind::shop_buy;
}

// Unpacks a level's frame data, never beyond `room` bytes and never beyond what the level
// says it holds.
std::vector<uint8_t> unpack(const uint8_t* packed, size_t packed_size, size_t unpacked_size) {
    std::vector<uint8_t> out(unpacked_size);
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        throw ReplayError("the level data cannot be unpacked (zlib)");
    z.next_in = const_cast<Bytef*>(packed);
    z.avail_in = static_cast<uInt>(packed_size);
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    int rc = inflate(&z, Z_FINISH);
    const bool more_than_said = rc == Z_BUF_ERROR && z.avail_out == 0;
    const size_t produced = out.size() - z.avail_out;
    const bool input_left = z.avail_in != 0;
    inflateEnd(&z);
    if (more_than_said)
        throw ReplayError("the level data unpack to more than the level says");
    if (rc != Z_STREAM_END)
        throw ReplayError("the level data are damaged (zlib)");
    if (produced != unpacked_size)
        throw ReplayError("the level data unpack to less than the level says");
    if (input_left)
        throw ReplayError("bytes after the level's packed data");
    return out;
}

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

void encode_frame(std::vector<uint8_t>& out, const FrameInput& f, FrameInput& prev) {
    uint8_t parts = 0;
    if (!same_bits(f.dt, prev.dt))
        parts |= has_dt;
    if (!same_bits(f.pointer[0], prev.pointer[0]) || !same_bits(f.pointer[1], prev.pointer[1]))
        parts |= has_pointer;
    if (f.view_width != prev.view_width || f.view_height != prev.view_height)
        parts |= has_view;
    if (f.held_keys != prev.held_keys)
        parts |= has_keys;
    uint8_t camera = 0;
    if (!same_bits(f.camera_yaw, prev.camera_yaw))
        camera |= 1;
    if (!same_bits(f.camera_pitch, prev.camera_pitch))
        camera |= 2;
    if (!same_bits(f.camera_distance, prev.camera_distance))
        camera |= 4;
    if (camera)
        parts |= has_camera;
    if (f.pan_set)
        parts |= has_pan;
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
        parts |= has_extras;

    put_u8(out, parts);
    if (parts & has_dt)
        put_f32(out, f.dt);
    if (parts & has_pointer) {
        if (whole(f.pointer[0]) && whole(f.pointer[1]) && whole(prev.pointer[0]) &&
            whole(prev.pointer[1])) {
            put_u8(out, pointer_pixels);
            put_varint(out, zigzag(static_cast<int64_t>(f.pointer[0]) -
                                   static_cast<int64_t>(prev.pointer[0])));
            put_varint(out, zigzag(static_cast<int64_t>(f.pointer[1]) -
                                   static_cast<int64_t>(prev.pointer[1])));
        } else {
            put_u8(out, pointer_floats);
            put_f32(out, f.pointer[0]);
            put_f32(out, f.pointer[1]);
        }
    }
    if (parts & has_view) {
        put_varint(out, static_cast<uint32_t>(f.view_width));
        put_varint(out, static_cast<uint32_t>(f.view_height));
    }
    if (parts & has_keys)
        put_u8(out, f.held_keys);
    if (parts & has_camera) {
        put_u8(out, camera);
        if (camera & 1)
            put_f32(out, f.camera_yaw);
        if (camera & 2)
            put_f32(out, f.camera_pitch);
        if (camera & 4)
            put_f32(out, f.camera_distance);
    }
    if (parts & has_pan)
        put_f32(out, f.pan_speed);
    if (parts & has_extras) {
        put_u8(out, extras);
        if (extras & extra_actions) {
            put_varint(out, f.actions.size());
            for (const PlayAction& a : f.actions) {
                put_u8(out, static_cast<uint8_t>(a.kind));
                if (action_has_value(a.kind))
                    put_u8(out, static_cast<uint8_t>(a.value));
                if (a.kind == ActionKind::cut_press) {
                    put_f32(out, a.x);
                    put_f32(out, a.y);
                }
            }
        }
        if (extras & extra_door) {
            put_varint(out, f.door_purchases.size());
            for (int8_t column : f.door_purchases)
                put_u8(out, static_cast<uint8_t>(column));
        }
        if (extras & extra_paid) {
            put_varint(out, f.paid.size());
            for (const PiecePaid& p : f.paid) {
                put_u8(out, static_cast<uint8_t>(p.piece));
                put_varint(out, zigzag(p.amount));
            }
        }
    }

    prev.dt = f.dt;
    prev.pointer[0] = f.pointer[0];
    prev.pointer[1] = f.pointer[1];
    prev.view_width = f.view_width;
    prev.view_height = f.view_height;
    prev.held_keys = f.held_keys;
    prev.camera_yaw = f.camera_yaw;
    prev.camera_pitch = f.camera_pitch;
    prev.camera_distance = f.camera_distance;
}

void FrameDecoder::next(FrameInput& f) {
    Reader in(p_, end_, "a frame");
    const uint8_t parts = in.u8();
    if (parts & ~known_parts)
        throw ReplayError("a frame with parts the format does not know");
    FrameInput& prev = previous_;
    clear_frame_input(f);
    f.dt = (parts & has_dt) ? in.f32() : prev.dt;
    f.pointer[0] = prev.pointer[0];
    f.pointer[1] = prev.pointer[1];
    if (parts & has_pointer) {
        const uint8_t form = in.u8();
        if (form == pointer_pixels) {
            if (!whole(prev.pointer[0]) || !whole(prev.pointer[1]))
                throw ReplayError("a pointer moved in whole pixels from a place between them");
            const int64_t dx = unzigzag(in.varint()), dy = unzigzag(in.varint());
            if (dx < -(1 << 30) || dx > (1 << 30) || dy < -(1 << 30) || dy > (1 << 30))
                throw ReplayError("a pointer moved beyond any screen");
            f.pointer[0] = static_cast<float>(static_cast<int64_t>(prev.pointer[0]) + dx);
            f.pointer[1] = static_cast<float>(static_cast<int64_t>(prev.pointer[1]) + dy);
        } else if (form == pointer_floats) {
            f.pointer[0] = in.f32();
            f.pointer[1] = in.f32();
        } else {
            throw ReplayError("a pointer coded in a way the format does not know");
        }
    }
    f.view_width = prev.view_width;
    f.view_height = prev.view_height;
    if (parts & has_view) {
        const uint64_t w = in.varint(), h = in.varint();
        if (w > 65535 || h > 65535)
            throw ReplayError("a window size out of range");
        f.view_width = static_cast<int32_t>(w);
        f.view_height = static_cast<int32_t>(h);
    }
    f.held_keys = (parts & has_keys) ? in.u8() : prev.held_keys;
    f.camera_yaw = prev.camera_yaw;
    f.camera_pitch = prev.camera_pitch;
    f.camera_distance = prev.camera_distance;
    if (parts & has_camera) {
        const uint8_t camera = in.u8();
        if (camera & ~7)
            throw ReplayError("a camera change the format does not know");
        if (camera & 1)
            f.camera_yaw = in.f32();
        if (camera & 2)
            f.camera_pitch = in.f32();
        if (camera & 4)
            f.camera_distance = in.f32();
    }
    if (parts & has_pan) {
        f.pan_set = true;
        f.pan_speed = in.f32();
    }
    if (parts & has_extras) {
        const uint8_t extras = in.u8();
        if (extras & ~known_extras)
            throw ReplayError("a frame with parts the format does not know");
        if (extras & extra_actions) {
            const uint64_t n = in.varint();
            if (n > max_frame_actions)
                throw ReplayError("more actions in a frame than a player can make");
            for (uint64_t i = 0; i < n; ++i) {
                PlayAction a;
                const uint8_t kind = in.u8();
                if (kind < 1 || kind > last_action_kind)
                    throw ReplayError("an action the game does not know");
                a.kind = static_cast<ActionKind>(kind);
                if (action_has_value(a.kind))
                    a.value = static_cast<int8_t>(in.u8());
                if (a.kind == ActionKind::cut_press) {
                    a.x = in.f32();
                    a.y = in.f32();
                }
                f.actions.push_back(a);
            }
        }
        if (extras & extra_door) {
            f.door_visit = true;
            const uint64_t n = in.varint();
            if (n > max_frame_actions)
                throw ReplayError("more purchases in a visit than the shop has tools");
            for (uint64_t i = 0; i < n; ++i)
                f.door_purchases.push_back(static_cast<int8_t>(in.u8()));
        }
        if (extras & extra_paid) {
            const uint64_t n = in.varint();
            if (n > max_frame_actions)
                throw ReplayError("more pieces paid in a frame than a level has");
            for (uint64_t i = 0; i < n; ++i) {
                PiecePaid p;
                p.piece = static_cast<int8_t>(in.u8());
                const int64_t amount = unzigzag(in.varint());
                if (amount < INT32_MIN || amount > INT32_MAX)
                    throw ReplayError("a payment beyond the money's range");
                p.amount = static_cast<int32_t>(amount);
                f.paid.push_back(p);
            }
        }
        f.closed = extras & extra_closed;
    }
    if (const char* fault = frame_input_fault(f))
        throw ReplayError(fault);
    p_ = in.at();
    prev.dt = f.dt;
    prev.pointer[0] = f.pointer[0];
    prev.pointer[1] = f.pointer[1];
    prev.view_width = f.view_width;
    prev.view_height = f.view_height;
    prev.held_keys = f.held_keys;
    prev.camera_yaw = f.camera_yaw;
    prev.camera_pitch = f.camera_pitch;
    prev.camera_distance = f.camera_distance;
}

std::vector<uint8_t> write_replay(const ReplayFile& r) {
    std::vector<uint8_t> out;
    out.reserve(256);
    for (char c : replay_magic)
        out.push_back(static_cast<uint8_t>(c));
    put_u16(out, r.format_version);
    const size_t version_length = std::min<size_t>(r.game_version.size(), 255);
    put_u8(out, static_cast<uint8_t>(version_length));
    for (size_t i = 0; i < version_length; ++i)
        out.push_back(static_cast<uint8_t>(r.game_version[i]));
    put_u64(out, r.tables_hash);
    put_u64(out, r.seed);
    put_u64(out, static_cast<uint64_t>(r.start_time));
    for (const LevelSection& level : r.levels) {
        const std::vector<uint8_t> packed = pack(level.data);
        put_u8(out, 'L');
        put_u8(out, static_cast<uint8_t>(level.level));
        put_u32(out, level.frames);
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
    put_u32(out, static_cast<uint32_t>(crc32(0, out.data(), static_cast<uInt>(out.size()))));
    return out;
}

ReplayFile read_replay(const uint8_t* data, size_t size, const ReplayReadLimits& limits) {
    ReplayFile r;
    Reader in(data, data + size, "the header");
    if (size < sizeof replay_magic ||
        std::memcmp(in.bytes(sizeof replay_magic), replay_magic, sizeof replay_magic) != 0)
        throw ReplayError("not a Karvelon replay (wrong magic)");
    r.format_version = in.u16();
    if (r.format_version != replay_format_version)
        throw ReplayError(format_string("replay format version %u, this build reads version %u",
                                        unsigned(r.format_version),
                                        unsigned(replay_format_version)));
    const uint8_t version_length = in.u8();
    const uint8_t* version = in.bytes(version_length);
    r.game_version.assign(reinterpret_cast<const char*>(version), version_length);
    r.tables_hash = in.u64();
    r.seed = in.u64();
    r.start_time = static_cast<int64_t>(in.u64());

    size_t unpacked_total = 0;
    uint64_t frames_total = 0;
    for (;;) {
        Reader section(in.at(), data + size, "a section");
        const uint8_t tag = section.u8();
        if (tag == 'E') {
            Reader end(section.at(), data + size, "the end of the game");
            const uint8_t how = end.u8();
            if (how > 1)
                throw ReplayError("the game ends in a way the format does not know");
            r.end = static_cast<GameEnd>(how);
            r.final_money = static_cast<int32_t>(end.u32());
            const size_t covered = static_cast<size_t>(end.at() - data);
            const uint32_t crc = end.u32();
            if (crc != static_cast<uint32_t>(crc32(0, data, static_cast<uInt>(covered))))
                throw ReplayError("the file is damaged (its checksum does not match)");
            if (!end.at_end())
                throw ReplayError("bytes after the end of the game");
            return r;
        }
        if (tag != 'L')
            throw ReplayError("a section the format does not know");
        const int32_t index = static_cast<int32_t>(r.levels.size()) + 1;
        Reader level(section.at(), data + size,
                     index <= 6 ? "a level" : "a level beyond the last");
        LevelSection s;
        s.level = level.u8();
        s.frames = level.u32();
        const uint32_t unpacked = level.u32();
        const uint32_t packed = level.u32();
        frames_total += s.frames;
        if (frames_total > limits.max_frames)
            throw ReplayError(format_string("level %d: more than %llu frames", int(s.level + 1),
                                            static_cast<unsigned long long>(limits.max_frames)));
        if (unpacked > limits.max_unpacked_bytes - unpacked_total)
            throw ReplayError(format_string("level %d: frame data beyond %zu bytes unpacked",
                                            int(s.level + 1), limits.max_unpacked_bytes));
        // A frame takes one byte at least.
        if (s.frames > unpacked)
            throw ReplayError(format_string("level %d: more frames than its data can hold",
                                            int(s.level + 1)));
        unpacked_total += unpacked;
        const uint8_t* bytes = level.bytes(packed);
        s.data = unpack(bytes, packed, unpacked);
        const uint8_t how = level.u8();
        if (how > 1)
            throw ReplayError("a level ends in a way the format does not know");
        s.end = static_cast<LevelEnd>(how);
        s.money = static_cast<int32_t>(level.u32());
        s.state_hash = level.u64();
        r.levels.push_back(std::move(s));
        in = level;
    }
}
