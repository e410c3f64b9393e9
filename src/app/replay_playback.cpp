#include "app/replay_playback.h"

#include "app/play_input.h"
#include "app/startup.h"
#include "audio/game_sounds.h"
#include "audio/mixer.h"
#include "audio/music.h"
#include "platform/window.h"
#include "replay/replay_runner.h"
#include "replay/verifier.h"
#include "scene/hud.h"
#include "scene/lathe_scene.h"
#include "screens/mission_screen.h"
#include "screens/results_screen.h"
#include "screens/screen_loop.h"
#include "turning/live_game.h"
#include "turning/particles.h"
#include "turning/progress.h"

#include <SDL.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {
// The most recorded steps one shown frame plays when the display falls behind.
constexpr int max_steps_per_shown_frame = 64;
// The largest replay file read: far beyond any game played (a whole game is some tens of
// kilobytes).
constexpr std::streamoff largest_file = 64 << 20;

struct Playback {
    std::string path;
    std::vector<uint8_t> bytes;
    VerifyResult verified;
    // The game shown, played by the runner on the game's own simulation, which the scene,
    // the HUD and the briefing and results screens draw.
    std::unique_ptr<ReplayRunner> run;
    float due = 0;           // recorded time reached by the time shown, not yet played
    bool level_done = false; // the level's steps are all played

    bool leaving = false;          // Escape or q: the viewer has seen enough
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

// Plays one recorded step, or the level's end; a replay verified once plays out the same
// again, so a fault here is a fault of the game's.
void play_one() {
    Playback& p = playback;
    switch (p.run->advance()) {
    case ReplayRunner::Event::step:
        // A frame of the first format carries its own time; a step is a step.
        p.due -= p.run->last_step().dt;
        sound_game_effects();
        // The level's last step ends it in the same frame, as in the game.
        if (p.run->step_in_level() == p.run->section()->steps)
            play_one();
        break;
    case ReplayRunner::Event::level_ends:
        p.level_done = true;
        break;
    case ReplayRunner::Event::fault:
        throw replay_error(p.run->message());
    default:
        break;
    }
}

// Plays the recorded steps that the time shown so far has reached.
void play_recorded_steps(float dt) {
    Playback& p = playback;
    p.due += dt;
    const float pace = p.run->replay().format_version == 1 ? 0 : step_seconds;
    for (int n = 0; n < max_steps_per_shown_frame && !p.level_done && p.due >= pace && p.due > 0;
         ++n)
        play_one();
    // A display far behind the record catches up over the next frames, not all at once.
    p.due = std::min(p.due, max_frame_seconds);
}

void playback_event(const SDL_Event& event) {
    if (leave_key(event))
        playback.leaving = true;
}

void draw_recorded_frame() {
    draw_scene(game);
    begin_2d();
    draw_hud(game);
}

bool level_shown() {
    return playback.leaving || playback.level_done;
}

const Screen playback_loop{playback_event, play_recorded_steps, draw_recorded_frame, level_shown,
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

void silence_level() {
    stop_all_sounds();
    game.report.events.clear();
    clear_particles(game);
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
    playback.bytes = read_whole_file(path);
    playback.verified = verify_replay(playback.bytes.data(), playback.bytes.size());
    if (!playback.verified.ok)
        throw replay_error(playback.verified.message);
    std::printf("replaying %s: %s", path.c_str(), verify_report(playback.verified).c_str());
}

void run_replay_playback(int first_level) {
    Playback& p = playback;
    // The room and the sounds of play, which start-up left for later frames.
    finish_start_up();
    game.effects = true;
    p.run = std::make_unique<ReplayRunner>(p.bytes.data(), p.bytes.size(), game);
    for (size_t i = 0; !p.leaving; ++i) {
        const ReplayRunner::Event begun = p.run->advance_to(ReplayRunner::Event::level_begins);
        if (begun == ReplayRunner::Event::fault)
            throw replay_error(p.run->message());
        if (begun != ReplayRunner::Event::level_begins)
            break;
        sound_game_effects();
        const LevelResult& result = p.verified.levels[i];
        p.level_done = false;
        p.due = 0;
        if (p.run->section()->level < first_level) {
            // Played through unseen: no drawing, no waiting, no sound.
            while (!p.level_done)
                play_one();
            silence_level();
            continue;
        }
        enter_mission_screen();
        show_guarded(mission_loop);
        if (p.leaving)
            break;
        play_music(game.progress.current_level->music);
        run_screen(playback_loop);
        silence_level();
        // A level left with Escape or closed in the middle ends the game without results.
        if (p.leaving || result.left || result.closed)
            break;
        show_results();
    }
    p.run.reset();
    silence_level();
}
