// The monkey player: drives the real game with random but seeded input through its
// input-script seam, against a high-score server of its own on the loopback address, for
// a given time, and reports which screens it went through and every fault it met.
//
//   karvelon_monkey --game PATH --server PATH --data DIR --key-file FILE [options]
//
// The time is spent on a series of runs of the game, each with a script of its own (a run
// also ends early where the script happens to quit from the main menu). A run is a fault
// when the game ends with a status other than 0, by a signal, prints a line beginning
// with "ERROR" or a sanitizer's report, or stops making progress; the monkey then keeps the
// run's script, output and settings file and says how to run it again.
#include "child_process.h"
#include "monkey_script.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// The settings of a session: seconds is wall time, an empty work means a new temporary folder, and
// required_screens must each appear at least once in the runs' output.
struct Options {
    std::string game, server, data, key_file;
    double seconds = 60;
    uint64_t seed = 1;
    std::string cheat_code = "vokzu";
    bool allow_quit = true;
    std::string rss_log;
    double rss_interval = 10;
    double longest_run = 600;
    std::string work;
    bool keep_work = false;
    bool keep_going = false;
    std::vector<std::string> required_screens;
};

// Every screen of the game, as its "screen: " line names it.
const std::vector<std::string> every_screen = {"main menu",   "help",    "credits",   "settings",
                                               "high scores", "records", "mission",   "play",
                                               "shop",        "results", "name entry"};

const char usage[] =
    "Usage: karvelon_monkey --game PATH --server PATH --data DIR --key-file FILE [options]\n"
    "\n"
    "Plays the game at random for a while and reports the screens it went through and\n"
    "every fault: a crash, an error, a sanitizer's report, a run that stops moving.\n"
    "\n"
    "  --game PATH          the game's executable\n"
    "  --server PATH        the high-score server's executable (karvelon-scores)\n"
    "  --data DIR           the folder of Karvelon.dat and Vera.ttf\n"
    "  --key-file FILE      the game's signing key (the build's server/submit.key)\n"
    "  --seconds N          how long to play, in seconds of wall time (default 60)\n"
    "  --seed N             the seed of every script (default 1)\n"
    "  --cheat CODE         the game's cheat code (default vokzu)\n"
    "  --no-quit            never leave from the main menu: one run lasts the whole time\n"
    "                       (after a short first one that measures the frame rate)\n"
    "  --rss-log FILE       write the game's resident memory there, as CSV\n"
    "  --rss-interval SECS  how often to sample it (default 10)\n"
    "  --longest-run SECS   the longest one run is planned to last (default 600)\n"
    "  --require SCREENS    fail unless these screens (comma-separated, or \"all\") were seen\n"
    "  --work DIR           where the runs' files go (default: a new temporary folder)\n"
    "  --keep-work          keep every run's files, not only those of faulty runs\n"
    "  --keep-going         go on after a fault\n";

// Exits with 2, the same code main returns when the session throws.
[[noreturn]] void bad_usage(const std::string& message) {
    std::fprintf(stderr, "karvelon_monkey: %s\n\n%s", message.c_str(), usage);
    std::exit(2);
}

// Rejects empty text, trailing characters ("10s" stops at 's'), overflow, NaN (which fails both
// comparisons) and values outside lo to hi.
double number_option(const std::string& name, const char* value, double lo, double hi) {
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(value, &end);
    if (errno || end == value || *end || !(v >= lo && v <= hi))
        bad_usage(name + " wants a number from " + std::to_string(lo) + " to " +
                  std::to_string(hi) + ", not \"" + value + "\"");
    return v;
}

// Empty items are dropped, so "play,,shop," gives two screens.
std::vector<std::string> split_list(const std::string& text) {
    std::vector<std::string> items;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ','))
        if (!item.empty())
            items.push_back(item);
    return items;
}

// The value lambda consumes the next argument and moves i past it; a repeated option keeps its
// last value.
Options read_options(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> const char* {
            if (i + 1 >= argc)
                bad_usage(a + " wants a value");
            return argv[++i];
        };
        if (a == "--help") {
            std::fputs(usage, stdout);
            std::exit(0);
        } else if (a == "--game")
            o.game = value();
        else if (a == "--server")
            o.server = value();
        else if (a == "--data")
            o.data = value();
        else if (a == "--key-file")
            o.key_file = value();
        else if (a == "--seconds")
            o.seconds = number_option(a, value(), 1, 7 * 24 * 3600);
        else if (a == "--seed")
            o.seed = uint64_t(number_option(a, value(), 0, 4294967295.0));
        else if (a == "--cheat") {
            o.cheat_code = value();
            // The cheat code must be exactly five letters from a to z.
            if (o.cheat_code.size() != 5 ||
                !std::all_of(o.cheat_code.begin(), o.cheat_code.end(),
                             [](char c) { return c >= 'a' && c <= 'z'; }))
                bad_usage("--cheat wants five lower-case letters");
        } else if (a == "--no-quit")
            o.allow_quit = false;
        else if (a == "--rss-log")
            o.rss_log = value();
        else if (a == "--rss-interval")
            o.rss_interval = number_option(a, value(), 0.1, 3600);
        else if (a == "--longest-run")
            o.longest_run = number_option(a, value(), 10, 7 * 24 * 3600);
        else if (a == "--require") {
            const std::string list = value();
            // "all" takes every screen; each named one is checked against every_screen, so a
            // misspelt name stops the monkey before anything runs.
            o.required_screens = list == "all" ? every_screen : split_list(list);
            for (const std::string& s : o.required_screens)
                if (std::find(every_screen.begin(), every_screen.end(), s) == every_screen.end())
                    bad_usage("no screen is called \"" + s + "\"");
        } else if (a == "--work")
            o.work = value();
        else if (a == "--keep-work")
            o.keep_work = true;
        else if (a == "--keep-going")
            o.keep_going = true;
        else
            bad_usage("unknown option " + a);
    }
    // The four paths have no defaults and must all be given.
    if (o.game.empty() || o.server.empty() || o.data.empty() || o.key_file.empty())
        bad_usage("--game, --server, --data and --key-file are needed");
    return o;
}

// A missing or not yet written file gives an empty text rather than an error, which the polling in
// ScoreServer::start relies on.
std::string file_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A final newline does not add an empty last line.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The high-score server of the session: a temporary key file and database, a port the
// system picks on 127.0.0.1.
class ScoreServer {
  public:
    // Copies the first line of the key file into a file of its own, readable only by the owner,
    // and starts the server on port 0 so the system picks one. The two environment variables are
    // unset so only the flags decide the key and database. Its output is then polled every 50 ms
    // for up to 120 s.
    void start(const Options& o, const fs::path& dir) {
        const std::string key = lines_of(file_text(o.key_file)).empty()
                                    ? std::string()
                                    : lines_of(file_text(o.key_file)).front();
        // An empty key file, or one whose first line is empty, stops the session here.
        if (key.empty())
            throw std::runtime_error("no key in " + o.key_file);
        fs::create_directories(dir);
        const fs::path key_file = dir / "submit.key";
        {
            std::ofstream out(key_file);
            out << key << "\n";
        }
        fs::permissions(key_file, fs::perms::owner_read | fs::perms::owner_write);
        out_path_ = dir / "server-out.txt";
        err_path_ = dir / "server-err.txt";
        process_.start({o.server,
                        {"--port", "0", "--database", (dir / "scores.sqlite").string(),
                         "--key-file", key_file.string()},
                        {{"KARVELON_SUBMIT_KEY", ""}, {"KARVELON_DATABASE", ""}},
                        out_path_.string(),
                        err_path_.string()});
        // It says where it listens once it does; a sanitizer build takes its time.
        const std::string marker = "listening on 127.0.0.1:";
        const auto started = Clock::now();
        while (seconds_since(started) < 120) {
            const std::string out = file_text(out_path_);
            const size_t at = out.find(marker);
            // The newline after the marker shows the port's digits were written in full before
            // atoi reads them.
            if (at != std::string::npos && out.find('\n', at) != std::string::npos) {
                // atoi stops at the first character after the digits.
                port_ = std::atoi(out.c_str() + at + marker.size());
                return;
            }
            int status = 0;
            if (process_.ended(status))
                throw std::runtime_error("the high-score server ended at start (" +
                                         describe_status(status) + "): " + file_text(err_path_));
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        throw std::runtime_error("the high-score server did not say where it listens");
    }

    int port() const { return port_; }
    // Remembers how the server ended, for the message stop gives.
    bool alive() {
        int status = 0;
        if (process_.ended(status)) {
            end_status_ = describe_status(status);
            return false;
        }
        return true;
    }
    // Stops it as systemd would; returns a fault, or an empty text.
    std::string stop() {
        // A server that exits with anything but status 0 after SIGTERM counts as a fault; an empty
        // text means it stopped cleanly.
        if (!alive())
            return "the high-score server ended during the session (" + end_status_ + ")";
        process_.signal(SIGTERM);
        const int status = process_.wait();
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return "the high-score server stopped with " + describe_status(status);
        return "";
    }
    // What it answered: "METHOD PATH STATUS" with a count each.
    std::map<std::string, int> answers() const {
        // Each line counts by its first GET or POST word and the two words after it, such as "POST
        // /scores 201"; a method word near the end of a line without two words after it is
        // skipped.
        std::map<std::string, int> counts;
        for (const std::string& line : lines_of(file_text(out_path_))) {
            std::istringstream words(line);
            std::vector<std::string> w;
            std::string word;
            while (words >> word)
                w.push_back(word);
            for (size_t i = 0; i + 2 < w.size(); ++i)
                if (w[i] == "GET" || w[i] == "POST") {
                    ++counts[w[i] + " " + w[i + 1] + " " + w[i + 2]];
                    break;
                }
        }
        return counts;
    }
    std::string errors() const { return file_text(err_path_); }

  private:
    ChildProcess process_;
    fs::path out_path_, err_path_;
    int port_ = 0;
    std::string end_status_;
};

// What the standard error of a run holds that is a fault: the game's own errors and the
// sanitizers' reports.
std::vector<std::string> fault_lines(const std::string& err) {
    // A line is a fault when it begins with "ERROR" or holds "runtime error:" or "Sanitizer"
    // anywhere.
    std::vector<std::string> faults;
    for (const std::string& line : lines_of(err)) {
        if (line.rfind("ERROR", 0) == 0 || line.find("runtime error:") != std::string::npos ||
            line.find("Sanitizer") != std::string::npos)
            faults.push_back(line);
    }
    return faults;
}

// The last lines of a text, for a report.
std::string tail(const std::string& text, size_t count) {
    // A text shorter than `count` lines comes out whole, each line indented by four spaces.
    std::vector<std::string> lines = lines_of(text);
    std::string out;
    for (size_t i = lines.size() > count ? lines.size() - count : 0; i < lines.size(); ++i)
        out += "    " + lines[i] + "\n";
    return out;
}

// The screens of a run in the order they opened, repeats counted: "main menu > play x2".
std::string way_taken(const std::string& out) {
    // Only screens in a row are merged: play, play, shop, play gives "play x2 > shop > play".
    std::vector<std::pair<std::string, int>> way;
    for (const std::string& line : lines_of(out)) {
        if (line.rfind("screen: ", 0) != 0)
            continue;
        const std::string name = line.substr(8);
        if (!way.empty() && way.back().first == name)
            ++way.back().second;
        else
            way.emplace_back(name, 1);
    }
    std::string text;
    for (const auto& [name, count] : way)
        text +=
            (text.empty() ? "" : " > ") + name + (count > 1 ? " x" + std::to_string(count) : "");
    return text.empty() ? "no screen" : text;
}

struct RssSample {
    double run_seconds;
    long kib;
};

// frame_step is the fixed time step the run was given, reached_end means the game wrote its last
// screenshot, so the script ran to its end, and rss holds the memory samples taken during the run.
struct RunRecord {
    int index = 0;
    uint64_t seed = 0;
    double frame_step = 0;
    uint32_t frames = 0;
    double seconds = 0;
    bool reached_end = false;
    bool stopped = false; // asked to close when its time was up
    std::vector<RssSample> rss;
};

// The state of the whole session. home is shared by every run, so settings a run writes are what
// the next run starts with; the maps and resizes add up over all runs for the final report.
struct Session {
    const Options& options;
    fs::path work, home;
    ScoreServer server;
    std::map<std::string, int> screen_visits;
    std::map<int, int> level_visits;
    std::map<std::string, int> warnings;
    std::vector<RunRecord> runs;
    std::vector<std::string> faults;
    int resizes = 0;
    std::ofstream rss_log;
    Clock::time_point started = Clock::now();

    explicit Session(const Options& o) : options(o) {}

    // A line such as "screen: mission (level 3)" counts level 3 and the screen "mission"; the 8
    // skips " (level ". A script line holding " resize " counts one resize.
    void count_output(const std::string& out, const std::string& err, const std::string& script) {
        for (const std::string& line : lines_of(out)) {
            if (line.rfind("screen: ", 0) != 0)
                continue;
            std::string name = line.substr(8);
            const size_t level = name.find(" (level ");
            if (level != std::string::npos) {
                ++level_visits[std::atoi(name.c_str() + level + 8)];
                name.resize(level);
            }
            ++screen_visits[name];
        }
        for (const std::string& line : lines_of(err))
            if (line.rfind("WARNING: ", 0) == 0)
                ++warnings[line];
        for (const std::string& line : lines_of(script))
            resizes += line.find(" resize ") != std::string::npos;
    }

    // One run of the game with a script of `frames` frames; returns false after a fault.
    bool run(int index, uint64_t seed, uint32_t frames, double slot_seconds) {
        MonkeyRandom random(seed);
        // The run's frame step is picked from this table, in which 0.05 appears six times of ten.
        const double steps[] = {0.05, 0.05, 0.05, 0.05, 0.05, 0.05, 0.02, 0.02, 0.1, 0.2};
        RunRecord record;
        record.index = index;
        record.seed = seed;
        record.frame_step = steps[random.range(0, 9)];
        record.frames = frames;

        const fs::path dir = work / ("run-" + std::to_string(index));
        fs::create_directories(dir);
        MonkeyPlan plan;
        // The script's seed comes from the same seeded stream, so the run seed fixes both the
        // frame step and the script.
        plan.seed = random.next();
        plan.frames = frames;
        plan.last_screenshot = (dir / "last-frame.png").string();
        plan.allow_quit = options.allow_quit;
        plan.cheat_code = options.cheat_code;
        const std::string script = monkey_script(plan);
        {
            std::ofstream out(dir / "script.txt", std::ios::binary);
            out << script;
        }
        // The settings as they were before the run, kept for the repeat command in a fault report.
        if (fs::exists(home / ".trelk.cfg"))
            fs::copy_file(home / ".trelk.cfg", dir / "settings-before.cfg",
                          fs::copy_options::overwrite_existing);

        // The first three entries point into the session's home and are left out of the repeat
        // command, which prints from index 3 on, so these must stay first.
        const std::vector<std::pair<std::string, std::string>> environment = {
            {"HOME", home.string()},
            {"XDG_DATA_HOME", (home / ".local" / "share").string()},
            {"XDG_CONFIG_HOME", (home / ".config").string()},
            {"XDG_PICTURES_DIR", (home / "Pictures").string()},
            {"SDL_VIDEODRIVER", "offscreen"},
            // The real audio callback, mixing in real time into nothing.
            {"SDL_AUDIODRIVER", "disk"},
            {"SDL_DISKAUDIOFILE", "/dev/null"},
            {"KARVELON_DATA", options.data},
            {"KARVELON_FIXED_DT", std::to_string(record.frame_step)},
            {"KARVELON_SEED", std::to_string(uint32_t(plan.seed))},
            {"KARVELON_HIGHSCORE_SERVER", "127.0.0.1:" + std::to_string(server.port())},
            {"KARVELON_SCRIPT", (dir / "script.txt").string()},
        };
        const fs::path out_path = dir / "out.txt", err_path = dir / "err.txt";
        ChildProcess game;
        const auto run_started = Clock::now();
        game.start({options.game, {"-window"}, environment, out_path.string(), err_path.string()});

        // Watch it: its memory now and then. At the end of its time it is asked to close
        // as a desktop asks (SIGTERM, which SDL turns into a quit event); one that is still
        // there long after that is stuck.
        constexpr double grace = 120;
        // Starting at 0 takes a sample on the first pass; a reading of 0 is not recorded, though
        // the next sample time still moves on.
        double next_sample = 0;
        int status = 0;
        bool stuck = false;
        while (!game.ended(status)) {
            const double t = seconds_since(run_started);
            if (t >= next_sample) {
                if (const long kib = game.resident_kib()) {
                    record.rss.push_back({t, kib});
                    if (rss_log)
                        rss_log << seconds_since(started) << "," << index << "," << t << "," << kib
                                << std::endl;
                }
                next_sample += options.rss_interval;
            }
            // SIGTERM is sent once, when the slot is used up, and SIGKILL once, grace seconds
            // later: with a 30 s slot, at about 30 s and 150 s.
            if (t > slot_seconds && !record.stopped) {
                record.stopped = true;
                game.signal(SIGTERM);
            }
            if (t > slot_seconds + grace && !stuck) {
                stuck = true;
                game.signal(SIGKILL);
            }
            // The game is checked every 100 ms, so the times above are late by up to that.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        record.seconds = seconds_since(run_started);

        const std::string out = file_text(out_path), err = file_text(err_path);
        // The script's last screenshot is named in the output only when the game ran to the end of
        // its script.
        record.reached_end = out.find("screenshot: " + plan.last_screenshot) != std::string::npos;
        count_output(out, err, script);
        runs.push_back(record);
        std::printf("run %d: %u frames of %.2f s in %.0f s, %s: %s\n", index, frames,
                    record.frame_step, record.seconds,
                    record.reached_end ? "to the end"
                    : record.stopped   ? "closed when its time was up"
                                       : "left the game",
                    way_taken(out).c_str());
        std::fflush(stdout);

        std::vector<std::string> problems;
        // A killed game is reported as stuck rather than by the signal that killed it.
        if (stuck)
            problems.push_back("still running " + std::to_string(int(grace)) +
                               " s after it was asked to close: the game was killed");
        else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            problems.push_back("the game ended with " + describe_status(status));
        for (const std::string& line : fault_lines(err))
            problems.push_back(line);
        // The server is checked after each run, so a server that died is charged to the run it
        // died in.
        if (!server.alive())
            problems.push_back("the high-score server is gone");

        // A clean run's folder is removed unless keep_work asks to keep it.
        if (problems.empty()) {
            if (!options.keep_work)
                fs::remove_all(dir);
            return true;
        }
        std::string report = "run " + std::to_string(index) + " (seed " + std::to_string(seed) +
                             ", frame step " + std::to_string(record.frame_step) +
                             "): " + problems.front() + "\n";
        // The first problem heads the report and at most seven more follow it.
        for (size_t i = 1; i < problems.size() && i < 8; ++i)
            report += "  " + problems[i] + "\n";
        report += "  its files: " + dir.string() + "\n  last output:\n" + tail(out, 6) +
                  "  last errors:\n" + tail(err, 25) + "  again: HOME=<a copy of " + home.string() +
                  " with settings-before.cfg as .trelk.cfg>";
        for (size_t i = 3; i < environment.size(); ++i)
            report += " " + environment[i].first + "=" + environment[i].second;
        report += " " + options.game + " -window\n";
        faults.push_back(report);
        std::fputs(report.c_str(), stdout);
        std::fflush(stdout);
        return false;
    }
};

// For runs of at least 120 s with samples, the first sample at or after 60 s is the baseline and
// the highest is taken from it on. A run at 200 MiB after a minute and 230 MiB at its end shows
// growth of +30.0 MiB.
void print_rss_growth(const Session& s) {
    for (const RunRecord& r : s.runs) {
        if (r.rss.empty() || r.seconds < 120)
            continue;
        const RssSample* at_minute = nullptr;
        long highest = 0;
        for (const RssSample& sample : r.rss) {
            if (sample.run_seconds >= 60 && !at_minute)
                at_minute = &sample;
            if (at_minute)
                highest = std::max(highest, sample.kib);
        }
        if (!at_minute)
            continue;
        const RssSample& last = r.rss.back();
        std::printf("resident memory of run %d: %.1f MiB at 1 min, %.1f MiB at %.1f min, "
                    "growth after the first minute %+.1f MiB (highest %.1f MiB)\n",
                    r.index, at_minute->kib / 1024.0, last.kib / 1024.0, last.run_seconds / 60,
                    (last.kib - at_minute->kib) / 1024.0, highest / 1024.0);
    }
}

int play(const Options& o) {
    Session s(o);
    if (o.work.empty()) {
        std::string pattern = (fs::temp_directory_path() / "karvelon-monkey-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in the buffer itself, so pattern then holds the folder's
        // name.
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a temporary folder");
        s.work = pattern;
    } else {
        s.work = fs::absolute(o.work);
        fs::create_directories(s.work);
    }
    s.home = s.work / "home";
    fs::create_directories(s.home);
    if (!o.rss_log.empty()) {
        s.rss_log.open(o.rss_log);
        s.rss_log << "session_seconds,run,run_seconds,rss_kib" << std::endl;
    }
    // The server runs for the whole session; every run is given its port.
    s.server.start(o, s.work / "server");
    std::printf("monkey: seed %llu, %.0f s, work in %s, high-score server on 127.0.0.1:%d\n",
                static_cast<unsigned long long>(o.seed), o.seconds, s.work.c_str(),
                s.server.port());
    std::fflush(stdout);

    // Each run has a slot of time: the first a short one, which measures the frame rate,
    // the others what is left, up to the longest run. Its script is made longer than the
    // slot at the rate seen so far (a sanitizer build on a busy machine manages a few
    // frames a second, a release build fifty), and a run still going at the end of its slot
    // is asked to close.
    MonkeyRandom seeds(o.seed);
    // A first guess, used only to size the first run's script.
    double frames_per_second = 10;
    const auto deadline = s.started + std::chrono::duration<double>(o.seconds);
    for (int index = 1;; ++index) {
        const double left = std::chrono::duration<double>(deadline - Clock::now()).count();
        // The first run always happens; after it, less than 5 s left ends the session.
        if (left < 5 && index > 1)
            break;
        // With 60 s to play, run 1 gets a 30 s slot, and run 2 what is then left (about 29 s) up
        // to longest_run. Without quitting a run takes all that is left. No slot is shorter than 1
        // s.
        const double slot = std::max(
            1.0, std::min(left, index == 1 ? 30.0 : (o.allow_quit ? o.longest_run : left)));
        // Twice the frames the slot should take, at least 100: a 30 s slot at 10 frames a second
        // gives 600.
        const uint32_t frames = uint32_t(std::max(100.0, 2 * slot * frames_per_second));
        const bool clean = s.run(index, seeds.next(), frames, slot);
        const RunRecord& r = s.runs.back();
        // Only a run that got through its whole script in over a second tells the real frame rate.
        if (r.reached_end && r.seconds > 1)
            frames_per_second = std::max(1.0, frames / r.seconds);
        if (!clean && !o.keep_going)
            break;
    }

    // The server is stopped only after the last run, and its errors are scanned like a game's.
    const std::string server_fault = s.server.stop();
    if (!server_fault.empty())
        s.faults.push_back(server_fault);
    for (const std::string& line : fault_lines(s.server.errors()))
        s.faults.push_back("high-score server: " + line);

    // The report.
    int left_game = 0;
    for (const RunRecord& r : s.runs)
        left_game += !r.reached_end && !r.stopped;
    std::printf("monkey: %d runs in %.0f s (%d left the game from the main menu), %d resizes\n",
                int(s.runs.size()), seconds_since(s.started), left_game, s.resizes);
    std::printf("screens:");
    for (const std::string& name : every_screen)
        std::printf(" %s %d%s", name.c_str(), s.screen_visits[name],
                    &name == &every_screen.back() ? "\n" : ",");
    std::printf("levels briefed:");
    for (const auto& [level, count] : s.level_visits)
        std::printf(" %d (%d times)", level, count);
    std::printf("\nhigh-score server answered:");
    for (const auto& [answer, count] : s.server.answers())
        std::printf(" %s x%d;", answer.c_str(), count);
    std::printf("\nwarnings:\n");
    for (const auto& [line, count] : s.warnings)
        std::printf("  %dx %s\n", count, line.c_str());
    print_rss_growth(s);

    std::vector<std::string> missing;
    // screen_visits[name] adds a zero for a screen never seen, which then counts as missing.
    for (const std::string& name : o.required_screens)
        if (s.screen_visits[name] == 0)
            missing.push_back(name);
    if (!missing.empty()) {
        std::string text = "screens never reached:";
        for (const std::string& name : missing)
            text += " " + name;
        s.faults.push_back(text);
    }

    if (s.faults.empty()) {
        std::printf("faults: none\n");
        // Only a temporary folder made by this session is removed, and only when nothing went
        // wrong.
        if (!o.keep_work && o.work.empty())
            fs::remove_all(s.work);
        return 0;
    }
    std::printf("faults: %zu\n", s.faults.size());
    for (const std::string& f : s.faults)
        std::printf("  %s\n", f.substr(0, f.find('\n')).c_str());
    std::printf("the faulty runs' files are in %s\n", s.work.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    const Options options = read_options(argc, argv);
    // A game killed by the watchdog, or a server stopped by us, must not take us along.
    std::signal(SIGPIPE, SIG_IGN);
    // Exits with 0 when there were no faults, 1 when there were, and 2 when the session could not
    // run at all.
    try {
        return play(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "karvelon_monkey: %s\n", e.what());
        return 2;
    }
}
