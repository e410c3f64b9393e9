// The public page in a real browser: Debian's chromium, headless, loads it from a real
// server on a seeded database, and the test reads the document the browser built.
#include "seeded_store.h"
#include "server_harness.h"
#include "support/child_process.h"
#include "support/files.h"

#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::HasSubstr;
using ::testing::Not;

namespace {
const char* const chromium = "/usr/bin/chromium";

// chromium with a profile folder of its own and nothing that reaches beyond loopback.
ChildResult run_chromium(const TempDir& dir, const std::string& profile,
                         const std::vector<std::string>& what) {
    std::filesystem::create_directories(dir.file(profile));
    std::vector<std::string> args = {"--headless",
                                     "--no-sandbox",
                                     "--disable-gpu",
                                     "--disable-quic",
                                     "--no-first-run",
                                     "--disable-background-networking",
                                     "--disable-component-update",
                                     "--disable-sync",
                                     "--user-data-dir=" + dir.file(profile)};
    args.insert(args.end(), what.begin(), what.end());
    return run_child(chromium, args, {}, dir.path(), 120);
}

// Why chromium cannot start here ("" when it can): the test is skipped only then.
std::string chromium_missing(const TempDir& dir) {
    if (access(chromium, X_OK) != 0)
        return std::string(chromium) + " is not installed (Debian package chromium)";
    ChildResult probe = run_chromium(dir, "probe", {"--dump-dom", "data:text/html,<p>up</p>"});
    if (probe.out.find("<p>up</p>") == std::string::npos)
        return "chromium cannot start here (status " + std::to_string(probe.exit_status) +
               "): " + probe.err.substr(0, 400);
    return "";
}

struct ShownRow {
    int rank;
    std::string name; // as the browser serialises the text: markup characters escaped
    int money;
};

// The text between `open` and the next '<' after `at`, moving `at` past it; "" at the end.
std::string cell_after(const std::string& dom, size_t& at, const std::string& open) {
    size_t start = dom.find(open, at);
    if (start == std::string::npos) {
        at = std::string::npos;
        return "";
    }
    start += open.size();
    size_t end = dom.find('<', start);
    at = end;
    return dom.substr(start, end - start);
}

// The rows of the scores table, read from the document the browser serialised.
std::vector<ShownRow> shown_rows(const std::string& dom) {
    std::vector<ShownRow> rows;
    for (size_t at = dom.find("<tr id=\"score-"); at != std::string::npos;
         at = dom.find("<tr id=\"score-", at)) {
        std::string rank = cell_after(dom, at, "<td class=\"rank\">");
        std::string name = cell_after(dom, at, "<td class=\"name\">");
        std::string money = cell_after(dom, at, "<td class=\"money\">");
        if (at == std::string::npos)
            break;
        rows.push_back({std::stoi(rank), name, std::stoi(money)});
    }
    return rows;
}
} // namespace

TEST(PageInBrowser, ShowsRanksNamesAsTextAndTheEmptyState) {
    TempDir dir;
    std::string why = chromium_missing(dir);
    if (!why.empty())
        GTEST_SKIP() << why;

    std::string database = dir.file("scores.sqlite");
    ScoreRecord plain;
    plain.score = 99999;
    plain.name = "unproven";
    seed_scores(database,
                {verified_record(700, "<script>alert(1)</script>", "r1",
                                 {{1, 300, {150, 150}}, {2, 700, {250, 150}}}),
                 plain,
                 verified_record(900, "Ann", "r2",
                                 {{1, 400, {200, 200}}, {2, 650, {250}}, {3, 900, {300}}}),
                 verified_record(700, "J\xf6rg", "r3", {{1, 700, {400, 300}}}),
                 verified_record(500, "<img src=x onerror=alert(2)>", "r4", {{1, 500, {500}}})});
    ServerProcess server(dir, {"--database", database, "--require-replay"});
    std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/Karvelon/";

    ChildResult loaded = run_chromium(dir, "profile-1", {"--dump-dom", url});
    ASSERT_EQ(loaded.exit_status, 0) << loaded.err;
    const std::string& dom = loaded.out;
    std::vector<ShownRow> rows = shown_rows(dom);
    ASSERT_EQ(rows.size(), 4u) << dom;
    // Best first, equal scores sharing a rank in the order they came, the next rank after.
    EXPECT_EQ(rows[0].name, "Ann");
    EXPECT_EQ(rows[0].rank, 1);
    EXPECT_EQ(rows[1].name, "&lt;script&gt;alert(1)&lt;/script&gt;");
    EXPECT_EQ(rows[1].rank, 2);
    EXPECT_EQ(rows[2].name, "J\xc3\xb6rg"); // the Latin-1 o-umlaut, shown as itself
    EXPECT_EQ(rows[2].rank, 2);
    EXPECT_EQ(rows[3].rank, 4);
    EXPECT_EQ(rows[3].money, 500);
    EXPECT_EQ(rows[3].name, "&lt;img src=x onerror=alert(2)&gt;");
    // No name became an element: nothing in the document can run.
    EXPECT_THAT(dom, Not(HasSubstr("<script")));
    EXPECT_THAT(dom, Not(HasSubstr("<img")));
    EXPECT_THAT(dom, Not(HasSubstr("unproven")));
    // The money after each level, the replay links, the best of each level, the time made.
    EXPECT_THAT(dom, HasSubstr("title=\"pieces: 200 + 200\">400</td>"));
    EXPECT_THAT(dom, HasSubstr("href=\"replays/3\""));
    EXPECT_THAT(dom, HasSubstr("<table id=\"level-bests\">"));
    EXPECT_THAT(dom, HasSubstr("This page was made on "));

    // A picture of the page, beside the test program, for a person to look at.
    std::string picture = std::filesystem::absolute("public_page.png").string();
    std::filesystem::remove(picture);
    ChildResult shot = run_chromium(
        dir, "profile-2",
        {"--hide-scrollbars", "--window-size=1100,700", "--screenshot=" + picture, url});
    EXPECT_EQ(shot.exit_status, 0) << shot.err;
    EXPECT_EQ(read_file(picture).substr(0, 8), "\x89PNG\r\n\x1a\n");

    // A server without proven scores says so plainly.
    TempDir empty_dir;
    ServerProcess empty(empty_dir, {"--database", empty_dir.file("scores.sqlite")});
    ChildResult blank = run_chromium(
        dir, "profile-3",
        {"--dump-dom", "http://127.0.0.1:" + std::to_string(empty.port()) + "/Karvelon/"});
    ASSERT_EQ(blank.exit_status, 0) << blank.err;
    EXPECT_THAT(blank.out,
                HasSubstr("<p class=\"empty\" id=\"empty\">No verified scores yet.</p>"));
    EXPECT_TRUE(shown_rows(blank.out).empty());
}
