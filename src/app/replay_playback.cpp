#include "app/replay_playback.h"

#include "app/startup.h"

#include "audio/game_sounds.h"
#include "audio/mixer.h"
#include "audio/music.h"
#include "platform/window.h"
#include "replay/replay_format.h"
#include "replay/verifier.h"
#include "scene/hud.h"
#include "scene/lathe_scene.h"
#include "screens/mission_screen.h"
#include "screens/results_screen.h"
#include "screens/screen_loop.h"
#include "turning/hooks.h"
#include "turning/particles.h"
#include "turning/play_frame.h"
#include "turning/play_state.h"
#include "turning/progress.h"

#include <SDL.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {
// The most recorded frames one shown frame plays when the display falls behind.
constexpr int max_frames_per_shown_frame = 16;
// The largest replay file read: far beyond any game played (a whole game is a few KB).
constexpr std::streamoff largest_file = 64 << 20;

struct Playback {
    std::string path;
    ReplayFile replay;
    VerifyResult verified;

    // The level being shown: its frames, the next one decoded and not yet played, and the
    // recorded time not yet played.
    const LevelSection* section = nullptr;
    std::optional<FrameDecoder> decoder;
    FrameInput next;
    bool next_ready = false;
    uint32_t played = 0;
    float due = 0;

    bool leaving = false; // Escape or q: the viewer has seen enough
    const Screen* inner = nullptr; // the game's screen shown with Escape taken over
    FrameClock clock;
};
Playback playback;

std::runtime_error replay_error(const std::string& reason) {
    return std::runtime_error("replay " + playback.path + ": " + reason);
}

std::vector<uint8_t> read_whole_file(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw replay_error(std::strerror(errno));
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    if (size < 0 || size > largest_file)
        throw replay_error("larger than " + std::to_string(largest_file) + " bytes");
    file.seekg(0);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (!file.read(reinterpret_cast<char*>(bytes.data()), size))
        throw replay_error("cannot be read");
    return bytes;
}

// A walk through the shop door buys what the record says, in the middle of the update, as
// the game did.
void buy_at_door() {
    for (int8_t column : playback.next.door_purchases)
        apply_action(PlayAction{ActionKind::shop_buy, column, 0, 0});
}

// Plays the recorded frames that the time shown so far has reached.
void play_recorded_frames(float dt) {
    Playback& p = playback;
    p.due += dt;
    for (int n = 0; n < max_frames_per_shown_frame && p.played < p.section->frames; ++n) {
        if (!p.next_ready) {
            p.decoder->next(p.next);
            p.next_ready = true;
        }
        if (p.next.dt > p.due)
            return;
        p.due -= p.next.dt;
        // The actions as the player made them, then the frame: the record was checked
        // through once already, so every action takes effect as it did.
        for (const PlayAction& action : p.next.actions)
            apply_action(action);
        play_frame(p.next);
        p.next_ready = false;
        ++p.played;
    }
    // A display far behind the record catches up over the next frames, not all at once.
    p.due = std::min(p.due, 0.2f);
}

void playback_event(const SDL_Event& event) {
    if (leave_key(event))
        playback.leaving = true;
}

void draw_recorded_frame() {
    draw_scene();
    begin_2d();
    draw_hud();
}

bool level_shown() {
    return playback.leaving || playback.played == playback.section->frames;
}

const Screen playback_loop{playback_event, play_recorded_frames, draw_recorded_frame, level_shown,
                           &playback.clock};

// A screen of the game (briefing, results) as it is, except that Escape and q leave the
// replay instead of continuing.
void guarded_event(const SDL_Event& event) {
    if (leave_key(event))
        playback.leaving = true;
    else
        playback.inner->event(event);
}
void guarded_update(float dt) {
    if (playback.inner->update)
        playback.inner->update(dt);
}
void guarded_draw() {
    playback.inner->draw();
}
bool guarded_done() {
    return playback.leaving || playback.inner->done();
}

void show_guarded(const Screen& screen) {
    playback.inner = &screen;
    const Screen guarded{guarded_event, guarded_update, guarded_draw, guarded_done, screen.clock};
    run_screen(guarded);
}

void show_level(const LevelSection& section) {
    Playback& p = playback;
    p.section = &section;
    p.decoder.emplace(section.data.data(), section.data.size());
    p.next_ready = false;
    p.played = 0;
    p.due = 0;
    begin_level();
    run_screen(playback_loop);
    stop_all_sounds();
    clear_particles();
}

// A level played through as recorded, without drawing it, waiting for it or sounding it.
void play_level_unseen(const LevelSection& section) {
    Playback& p = playback;
    FrameDecoder decoder(section.data.data(), section.data.size());
    begin_level();
    for (uint32_t n = 0; n < section.frames; ++n) {
        decoder.next(p.next);
        for (const PlayAction& action : p.next.actions)
            apply_action(action);
        play_frame(p.next);
    }
    stop_all_sounds();
    clear_particles();
}

void show_results() {
    lazy_sound(hayjoo_sound);
    play_music("lobby.ogg");
    enter_results_screen();
    show_guarded(results_loop);
    stop_all_sounds();
}
} // namespace

void load_replay_for_playback(const std::string& path) {
    playback = Playback{};
    playback.path = path;
    const std::vector<uint8_t> bytes = read_whole_file(path);
    playback.verified = verify_replay(bytes.data(), bytes.size());
    if (!playback.verified.ok)
        throw replay_error(playback.verified.message);
    playback.replay = read_replay(bytes.data(), bytes.size());
    std::printf("replaying %s: %s", path.c_str(), verify_report(playback.verified).c_str());
}

void run_replay_playback(int first_level) {
    Playback& p = playback;
    const TurningHooks saved = turning_hooks;
    turning_hooks.open_shop_from_play = buy_at_door;
    // The room and the sounds of play, which start-up left for later frames.
    finish_start_up();
    begin_game(p.replay.seed);
    for (size_t i = 0; i < p.replay.levels.size() && !p.leaving; ++i) {
        const LevelSection& section = p.replay.levels[i];
        const LevelResult& result = p.verified.levels[i];
        progress.level_index = section.level;
        progress.current_level = &level_table[section.level];
        if (section.level < first_level) {
            play_level_unseen(section);
            continue;
        }

        enter_mission_screen();
        show_guarded(mission_loop);
        if (p.leaving)
            break;
        play_music(progress.current_level->music);
        show_level(section);
        // A level left with Escape or closed in the middle ends the game without results.
        if (p.leaving || result.left || result.closed)
            break;
        show_results();
    }
    turning_hooks = saved;
}
