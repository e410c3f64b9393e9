#include "replay/verifier.h"

#include "audio/mixer.h"
#include "base/format.h"
#include "base/version.h"
#include "turning/hooks.h"
#include "turning/level_results.h"
#include "turning/particles.h"
#include "turning/play_frame.h"
#include "turning/play_state.h"
#include "turning/progress.h"

#include <ctime>

namespace {

// A fault found while playing, at the level and frame being played.
struct PlayFault {
    std::string reason;
};

// The frame being played, for the visit at the shop door in its update.
const FrameInput* frame_being_played = nullptr;

void visit_at_door() {
    for (int8_t column : frame_being_played->door_purchases) {
        if (const char* refusal =
                apply_action(PlayAction{ActionKind::shop_buy, column, 0, 0}))
            throw PlayFault{refusal};
    }
}

// Puts the simulation's hooks back however the verification ends.
class HooksSwap {
  public:
    HooksSwap() : saved_(turning_hooks) {
        turning_hooks = TurningHooks{};
        turning_hooks.open_shop_from_play = visit_at_door;
    }
    ~HooksSwap() {
        turning_hooks = saved_;
        frame_being_played = nullptr;
    }
    HooksSwap(const HooksSwap&) = delete;
    HooksSwap& operator=(const HooksSwap&) = delete;

  private:
    TurningHooks saved_;
};

double thread_cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

bool same_payments(const std::vector<PiecePaid>& a, const std::vector<PiecePaid>& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].piece != b[i].piece || a[i].amount != b[i].amount)
            return false;
    return true;
}

std::string payments_text(const std::vector<PiecePaid>& paid) {
    if (paid.empty())
        return "none";
    std::string text;
    for (const PiecePaid& p : paid)
        text += format_string("%spiece %d %d", text.empty() ? "" : ", ", int(p.piece) + 1,
                              int(p.amount));
    return text;
}

void fail(VerifyResult& result, int32_t level, int64_t frame, const std::string& reason) {
    result.ok = false;
    result.level = level;
    result.frame = frame;
    result.reason = reason;
    if (level >= 1 && frame >= 0)
        result.message = format_string("level %d frame %lld: %s", int(level),
                                       static_cast<long long>(frame), reason.c_str());
    else if (level >= 1)
        result.message = format_string("level %d: %s", int(level), reason.c_str());
    else
        result.message = reason;
}

// Plays one level's frames. Returns normally at the level's end; throws PlayFault (with
// the frame number in `frame`) when the replay cannot be what was played.
void play_level_frames(const LevelSection& section, VerifyResult& result,
                       const VerifyLimits& limits, int64_t& frame) {
    FrameDecoder decoder(section.data.data(), section.data.size());
    FrameInput input;
    bool paid_pieces[max_pieces] = {};
    const double cpu_start = limits.max_cpu_seconds > 0 ? thread_cpu_seconds() : 0;
    for (frame = 0; frame < static_cast<int64_t>(section.frames); ++frame) {
        if ((frame & 255) == 0) {
            if (limits.stop && limits.stop->load(std::memory_order_relaxed))
                throw PlayFault{"the verification was stopped"};
            if (limits.max_cpu_seconds > 0 &&
                thread_cpu_seconds() - cpu_start > limits.max_cpu_seconds)
                throw PlayFault{format_string("the verification took more than %g s of CPU",
                                              limits.max_cpu_seconds)};
        }
        try {
            decoder.next(input);
        } catch (const ReplayError& e) {
            throw PlayFault{e.what()};
        }
        if (progress.level_over)
            throw PlayFault{"a frame after the level ended"};
        if (input.closed && (frame + 1 != static_cast<int64_t>(section.frames) ||
                             section.end != LevelEnd::closed))
            throw PlayFault{"a frame of a closed game before the end of the replay"};
        for (const PiecePaid& p : input.paid) {
            if (p.piece < 0 || p.piece >= max_pieces)
                throw PlayFault{"a payment for a piece the level does not have"};
            if (paid_pieces[p.piece])
                throw PlayFault{format_string("piece %d paid twice", int(p.piece) + 1)};
            paid_pieces[p.piece] = true;
        }
        for (const PlayAction& action : input.actions) {
            if (const char* refusal = apply_action(action))
                throw PlayFault{refusal};
            if (action.kind == ActionKind::cheat_pass || action.kind == ActionKind::cheat_money)
                result.cheat_used = true;
        }
        frame_being_played = &input;
        play_frame(input);
        ++result.frames;
        if (input.closed)
            continue;
        if (frame_report.door_visit != input.door_visit)
            throw PlayFault{frame_report.door_visit
                                ? "the walker reaches the shop door, but the replay has no visit"
                                : "a visit at the shop door, but the walker does not reach it"};
        if (!same_payments(frame_report.paid, input.paid))
            throw PlayFault{format_string("the pieces paid differ: the replay says %s, the game %s",
                                          payments_text(input.paid).c_str(),
                                          payments_text(frame_report.paid).c_str())};
    }
    if (!decoder.at_end())
        throw PlayFault{"data after the level's last frame"};
}

} // namespace

VerifyResult verify_replay(const uint8_t* data, size_t size, const VerifyLimits& limits) {
    VerifyResult result;
    ReplayFile replay;
    try {
        replay = read_replay(data, size, limits.read);
    } catch (const ReplayError& e) {
        fail(result, -1, -1, e.what());
        return result;
    }
    result.game_version = replay.game_version;
    result.seed = replay.seed;
    result.start_time = replay.start_time;
    if (replay.tables_hash != tables_hash()) {
        fail(result, -1, -1,
             format_string("played with other level and tool tables (game version %s, this is %s)",
                           replay.game_version.c_str(), game_version));
        return result;
    }

    HooksSwap hooks;
    begin_game(replay.seed);
    bool game_over = false;
    for (const LevelSection& section : replay.levels) {
        const int32_t number = section.level + 1;
        int64_t frame = -1;
        if (game_over) {
            fail(result, number, -1, "a level after the game ended");
            break;
        }
        if (section.level != progress.level_index) {
            fail(result, number, -1,
                 format_string("level %d where level %d comes", int(number),
                               int(progress.level_index + 1)));
            break;
        }
        begin_level();
        try {
            play_level_frames(section, result, limits, frame);
        } catch (const PlayFault& fault) {
            fail(result, number, frame, fault.reason);
            break;
        }
        const bool closed = section.end == LevelEnd::closed;
        if (!closed && !progress.level_over) {
            fail(result, number, frame, "the replay stops before the level is over");
            break;
        }
        if (closed && progress.level_over) {
            fail(result, number, frame, "a level over recorded as closed in the middle");
            break;
        }
        // Faults of the level's end are placed after its last frame.
        const int64_t level_end = static_cast<int64_t>(section.frames);
        if (progress.money != section.money) {
            fail(result, number, level_end,
                 format_string("money %d after the level, the replay says %d",
                               int(progress.money), int(section.money)));
            break;
        }
        if (score_state_hash() != section.state_hash) {
            fail(result, number, level_end, "the state at the level's end differs from the replay's");
            break;
        }

        LevelResult level;
        level.level = section.level;
        const LevelSpec& spec = *progress.current_level;
        for (int32_t k = 0; k < piece_count(spec) && k < max_pieces; ++k)
            level.piece_scores.push_back(progress.piece_scores[k]);
        level.money = progress.money;
        level.closed = closed;
        level.left = !closed && controls.quit_requested;
        level.passed = !closed && !level.left && level_passed(spec, level_total(spec, progress.piece_scores));
        result.levels.push_back(level);
        // The sounds and particles of the level go with it, as in the game.
        stop_all_sounds();
        clear_particles();

        if (closed || level.left || !level.passed) {
            game_over = true;
        } else {
            progress.level_index += 1;
            if (!level_table[progress.level_index].briefing)
                game_over = true;
        }
    }
    stop_all_sounds();
    clear_particles();
    if (!result.message.empty())
        return result;

    result.closed = replay.end == GameEnd::closed;
    if (!game_over && !result.closed) {
        fail(result, progress.level_index + 1, -1, "the replay stops before this level");
        return result;
    }
    if (progress.money != replay.final_money) {
        fail(result, -1, -1,
             format_string("final money %d, the replay says %d", int(progress.money),
                           int(replay.final_money)));
        return result;
    }
    result.final_money = progress.money;
    result.cheat_used = session.cheat_used;
    result.shop_used = session.shop_used;
    result.ok = true;
    return result;
}

std::string verify_report(const VerifyResult& r) {
    std::string text;
    for (const LevelResult& level : r.levels) {
        std::string scores;
        for (int32_t s : level.piece_scores)
            scores += format_string("%s%d", scores.empty() ? "" : " ", int(s));
        const char* how = level.closed ? "closed" : level.left ? "left" : level.passed ? "passed" : "failed";
        text += format_string("level %d: pieces %s, money %d, %s\n", int(level.level + 1),
                              scores.c_str(), int(level.money), how);
    }
    text += format_string("final money %d, cheat %s, shop %s%s\n", int(r.final_money),
                          r.cheat_used ? "used" : "not used", r.shop_used ? "used" : "not used",
                          r.closed ? ", game closed in the middle" : "");
    return text;
}
