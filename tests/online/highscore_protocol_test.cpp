/*
 * Tests the high-score text protocol. parse_highscores reads the server's list of 'score name'
 * lines, and format_highscores writes it. The signed submission form is tested with and without a
 * replay field, together with parse_submission_form, which reads it back on the server side.
 * Further tests cover host[:port] parsing, the choice between a configured and a built-in server,
 * and name_fault's checks on a player name. Tables of cases are compared through describe, so one
 * string comparison covers every score and name in order. Several tests pair a writer with its
 * reader to show that what one side sends, the other reads back unchanged.
 */
#include "online/highscore_protocol.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace {
using Entries = std::vector<HighscoreEntry>;

// Writes each entry as [score|name], so leading blanks in a name stay visible in a failure
// message.
std::string describe(const Entries& entries) {
    std::string out;
    for (const HighscoreEntry& e : entries)
        out += "[" + std::to_string(e.score) + "|" + e.name + "]";
    return out;
}
} // namespace

TEST(HighscoreList, ReadsEntriesAndStopsAtTheFirstLineThatIsNoEntry) {
    struct Case {
        const char* what;
        std::string body;
        Entries entries;
        bool error;
    };
    // The blank after the number stays part of the name, so ' Anna' is expected. A line of only
    // blanks, tabs or a carriage return is skipped, but one with any other byte is an error.
    // Entries read before a bad line are kept while error is set. Reading stops after five
    // entries, so the sixth line and the bad one after it are never looked at. Scores must fit in
    // 32 signed bits.
    const Case cases[] = {
        {"three lines, the last without a line feed",
         "900 Anna\n850 Bo B\n12 Cy",
         {{900, " Anna"}, {850, " Bo B"}, {12, " Cy"}},
         false},
        {"trailing line feed", "900 Anna\n850 Bo\n", {{900, " Anna"}, {850, " Bo"}}, false},
        {"CR LF line ends", "900 Anna\r\n850 Bo\r\n", {{900, " Anna"}, {850, " Bo"}}, false},
        {"blank lines are skipped",
         "\n900 Anna\n\n  \r\n850 Bo\n\n",
         {{900, " Anna"}, {850, " Bo"}},
         false},
        {"empty reply", "", {}, false},
        {"blanks before the number, a name with inner and trailing blanks",
         "  \t77 two  words \n",
         {{77, " two  words "}},
         false},
        {"a number alone gives an empty name", "5\n", {{5, ""}}, false},
        {"the name is the rest after the digits", "42abc\n", {{42, "abc"}}, false},
        {"Latin-1 bytes in a name", "3 J\xe4rvi\n", {{3, " J\xe4rvi"}}, false},
        {"negative and signed scores",
         "-50 Low\n+7 Plus\n-2147483648 Min\n2147483647 Max\n",
         {{-50, " Low"}, {7, " Plus"}, {-2147483648, " Min"}, {2147483647, " Max"}},
         false},
        {"only the first five entries count",
         "6 a\n5 b\n4 c\n3 d\n2 e\n1 f\nnot a score\n",
         {{6, " a"}, {5, " b"}, {4, " c"}, {3, " d"}, {2, " e"}},
         false},
        {"an HTML page instead of the list", "<html><body>Not here</body></html>\n", {}, true},
        {"a bad line keeps the entries before it",
         "900 Anna\nAnna 900\n800 Bo\n",
         {{900, " Anna"}},
         true},
        {"a score beyond 32 bits", "900 Anna\n2147483648 Big\n", {{900, " Anna"}}, true},
        {"a score below 32 bits", "-2147483649 Small\n", {}, true},
        {"a sign without digits", "- 5 x\n", {}, true},
        {"a line of a lone carriage return is blank, a stray byte is not",
         "\r\n1 a\n\x01\n",
         {{1, " a"}},
         true},
    };
    for (const Case& c : cases) {
        HighscoreList list = parse_highscores(c.body);
        EXPECT_EQ(describe(list.entries), describe(c.entries)) << c.what;
        // Only whether error is empty is checked here; its text is checked in the next test.
        EXPECT_EQ(!list.error.empty(), c.error) << c.what << ": " << list.error;
    }
}

TEST(HighscoreList, ErrorNamesTheLineForTheScreen) {
    EXPECT_EQ(parse_highscores("1 a\n\n<html>\n").error, "Invalid high score list (line 3)");
}

TEST(HighscoreList, ServerReplyReadsBackAsTheSameList) {
    const Entries entries = {{1500, "Anna"}, {-3, "Bo Bo"}, {0, ""}, {7, "J\xe4rvi 2"}};
    const std::string reply = format_highscores(entries);
    // Each entry is score, one blank, name and a line feed, so an empty name still leaves '0 '.
    // That blank is the one parse_highscores keeps at the front of the name.
    EXPECT_EQ(reply, "1500 Anna\n-3 Bo Bo\n0 \n7 J\xe4rvi 2\n");
    HighscoreList list = parse_highscores(reply);
    EXPECT_EQ(list.error, "");
    EXPECT_EQ(describe(list.entries), "[1500| Anna][-3| Bo Bo][0| ][7| J\xe4rvi 2]");
}

TEST(HighscoreList, NameWithLineBreaksCannotAddALine) {
    // Line feeds and carriage returns in a name each become a blank, so a name cannot start an
    // entry line of its own.
    const std::string reply = format_highscores({{10, "a\n99999 forged\r"}, {5, "b"}});
    EXPECT_EQ(reply, "10 a 99999 forged \n5 b\n");
    EXPECT_EQ(describe(parse_highscores(reply).entries), "[10| a 99999 forged ][5| b]");
}

TEST(Submission, SigningTextAndFormMatchAnIndependentSha1) {
    // Digests from `printf '%s' TEXT | sha1sum`.
    struct Case {
        const char* name;
        int32_t score;
        const char* text;
        const char* form;
    };
    // The signing text is key, blank, score in decimal, blank, name, so an empty name leaves a
    // trailing blank. The form sends the name escaped, the score as it is, and the hex SHA-1 of
    // that text as sign; the key itself never appears in the form.
    const Case cases[] = {
        {"Joe 7", 1234, "Kx7Qp2Lm9Z 1234 Joe 7",
         "name=Joe%207&score=1234&sign=ca55c174ba2d594cfba0faa0220a2103a2c49d15"},
        {"J\xe4rvi", -50, "Kx7Qp2Lm9Z -50 J\xe4rvi",
         "name=J%E4rvi&score=-50&sign=6dea1a9f895830e518229ffa643ef90231e25e52"},
        {"", 0, "Kx7Qp2Lm9Z 0 ", "name=&score=0&sign=210f073954ed606bdc22efefa3f1ea53d0f55809"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(signing_text("Kx7Qp2Lm9Z", c.score, c.name), c.text);
        EXPECT_EQ(submission_form(c.name, c.score, "Kx7Qp2Lm9Z"), c.form);
    }
}

// The replay is one more field after the plain form: name, score and sign stay byte for
// byte what they were, and the server's reader of the plain form never sees the replay.
TEST(Submission, ReplayFollowsThePlainFormUnchanged) {
    const std::string plain = submission_form("Joe 7", 1234, "Kx7Qp2Lm9Z");
    // Holds a zero byte and high bytes. The explicit length of 11 keeps the zero from ending the
    // string.
    const std::string replay("KVREPLAY\x01\x00\xff", 11);
    const std::string form = submission_form_with_replay("Joe 7", 1234, "Kx7Qp2Lm9Z", replay);
    EXPECT_EQ(form, plain + "&replay=" + base64url_encode(replay));
    // From just past '&replay=' (8 bytes) to the end there is no '=' or '&', because URL-safe
    // base64 uses neither.
    EXPECT_EQ(form.find_first_of("=&", plain.size() + 8), std::string::npos) << form;
}

TEST(Submission, LongNameIsNeitherCutNorRefused) {
    const std::string name(3000, 'x');
    EXPECT_EQ(signing_text("k", 1, name), "k 1 " + name);
    const std::string form = submission_form(name, 1, "k");
    // 'name=' is 5 bytes, then the 3000 bytes of the name, '&score=' 7, '1' 1, '&sign=' 6, and 40
    // hex digits of the digest: 3059 bytes in all.
    EXPECT_EQ(form.size(), 5 + 3000 + 7 + 1 + 6 + 40);
    std::string reason;
    // The reason is printed if parsing fails, to show why.
    auto parsed = parse_submission_form(form, reason);
    ASSERT_TRUE(parsed) << reason;
    EXPECT_EQ(parsed->name, name);
}

TEST(Submission, ServerReadsBackWhatTheGameSends) {
    // The name holds '&', '=', '%', '+', a blank and a Latin-1 byte, each of which would change
    // the form if it were sent unescaped.
    const std::string name = "Ann & Bo=1%\xe4+";
    const std::string form = submission_form(name, 31337, "Kx7Qp2Lm9Z");
    std::string reason;
    auto parsed = parse_submission_form(form, reason);
    ASSERT_TRUE(parsed) << reason;
    EXPECT_EQ(parsed->name, name);
    EXPECT_EQ(parsed->score, 31337);
    // The parsed sign equals submission_sign of the decoded name and score, so the server can
    // recompute it from what it read.
    EXPECT_EQ(parsed->sign, submission_sign("Kx7Qp2Lm9Z", 31337, name));
}

TEST(Submission, FieldsInAnyOrder) {
    std::string reason;
    // Field order is free, and values are URL-decoded: '+' gives a blank and '%21' gives '!'.
    auto parsed = parse_submission_form("sign=ab&score=-12&name=A+b%21", reason);
    ASSERT_TRUE(parsed) << reason;
    EXPECT_EQ(parsed->name, "A b!");
    EXPECT_EQ(parsed->score, -12);
    EXPECT_EQ(parsed->sign, "ab");
    // A score wider than the game's still reads, for the server to refuse by its range.
    parsed = parse_submission_form("score=9223372036854775807&name=&sign=", reason);
    ASSERT_TRUE(parsed) << reason;
    // The server reads the score in 64 bits, so INT64_MAX is read, while one more is refused in
    // the next test.
    EXPECT_EQ(parsed->score, INT64_MAX);
}

TEST(Submission, MalformedFormsAreRefusedWithAReason) {
    // Refused: a missing, repeated, extra or valueless field; a stray '&' at either end or
    // doubled; a broken escape; a score that is empty, has trailing text, a '+' sign, an escape or
    // a fraction, or exceeds 64 bits; and a field name in the wrong case.
    const char* bodies[] = {
        "",
        "name=a&score=1",
        "name=a&score=1&sign=s&name=b",
        "name=a&score=1&sign=s&extra=1",
        "name=a&score=1&sign=s&",
        "&name=a&score=1&sign=s",
        "name=a&&score=1&sign=s",
        "name&score=1&sign=s",
        "name=%zz&score=1&sign=s",
        "name=a&score=1&sign=%4",
        "name=a&score=&sign=s",
        "name=a&score=12x&sign=s",
        "name=a&score=+12&sign=s",
        "name=a&score=%2012&sign=s",
        "name=a&score=1.5&sign=s",
        "name=a&score=9223372036854775808&sign=s",
        "NAME=a&score=1&sign=s",
    };
    for (const char* body : bodies) {
        std::string reason;
        EXPECT_EQ(parse_submission_form(body, reason).has_value(), false) << body;
        // Every refusal also sets a reason.
        EXPECT_FALSE(reason.empty()) << body;
    }
}

TEST(HostPortText, ReadsHostAndOptionalPort) {
    struct Case {
        const char* text;
        bool usable;
        const char* host;
        uint16_t port;
    };
    // Without a port, 80 is used. A port must be 1 to 65535 in plain decimal digits, and leading
    // zeros are allowed ('080' is 80). Hosts of letters, digits, '.', '-' and '_' pass; a blank, a
    // line break, '@', '/' or a bracketed IPv6 address fails.
    const Case cases[] = {
        {"127.0.0.1:8765", true, "127.0.0.1", 8765},
        {"scores.example.org", true, "scores.example.org", 80},
        {"localhost:1", true, "localhost", 1},
        {"my-host_2:65535", true, "my-host_2", 65535},
        {"h:080", true, "h", 80},
        {"", false, "", 0},
        {":8765", false, "", 0},
        {"host:", false, "", 0},
        {"host:0", false, "", 0},
        {"host:65536", false, "", 0},
        {"host:99999999999999999999", false, "", 0},
        {"host:-1", false, "", 0},
        {"host:+80", false, "", 0},
        {"host:80x", false, "", 0},
        {"host:80:81", false, "", 0},
        {"bad host", false, "", 0},
        {"evil\r\nX-Header: 1", false, "", 0},
        {"user@host", false, "", 0},
        {"host/path", false, "", 0},
        {"[::1]:80", false, "", 0},
    };
    for (const Case& c : cases) {
        auto parsed = parse_host_port(c.text);
        ASSERT_EQ(parsed.has_value(), c.usable) << c.text;
        if (parsed) {
            EXPECT_EQ(parsed->host, c.host);
            EXPECT_EQ(parsed->port, c.port) << c.text;
        }
    }
    // 253 characters is the longest host accepted here; 254 is refused.
    EXPECT_FALSE(parse_host_port(std::string(254, 'a')));
    EXPECT_TRUE(parse_host_port(std::string(253, 'a')));
}

TEST(HighscoreServerChoice, TheSettingWinsAndAWrongOneIsNamed) {
    struct Case {
        const char* setting;
        const char* built_in;
        const char* host; // expected, or nullptr for an error
        uint16_t port;
        const char* error;
    };
    // An empty setting counts as no setting, so the built-in server is used. Each error names
    // where the bad value came from and quotes it.
    const Case cases[] = {
        {"", "scores.example:8765", "scores.example", 8765, ""},
        {"127.0.0.1:4000", "scores.example:8765", "127.0.0.1", 4000, ""},
        {"localhost", "scores.example:8765", "localhost", 80, ""},
        {"scores.example:http", "127.0.0.1", nullptr, 0,
         "KARVELON_HIGHSCORE_SERVER must be host[:port], not \"scores.example:http\""},
        // A wrong built-in server is named as such, even beside a good setting's absence.
        {"", "bad host", nullptr, 0,
         "The built-in high-score server \"bad host\" is no host[:port]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        if (c.host) {
            HostPort chosen = choose_highscore_server(c.setting, c.built_in);
            EXPECT_EQ(chosen.host, c.host);
            EXPECT_EQ(chosen.port, c.port);
        } else {
            try {
                choose_highscore_server(c.setting, c.built_in);
                // Reached only if no runtime_error was thrown.
                ADD_FAILURE() << "no error";
            } catch (const std::runtime_error& error) {
                EXPECT_STREQ(error.what(), c.error);
            }
        }
    }
}

TEST(HighscoreNames, AtMost32BytesAndNoControlCharacters) {
    struct Case {
        std::string name;
        std::string fault;
    };
    // Length is counted in bytes. C0 controls (0x00 to 0x1F), DEL (0x7F) and C1 controls (0x80 to
    // 0x9F) are faults, while 0xA0 and above pass as Latin-1.
    const Case cases[] = {
        {"", ""},
        {"Anna 7", ""},
        {"J\xE4rvi \xFF\xA0~", ""}, // Latin-1 letters and the no-break space
        {std::string(32, 'n'), ""},
        {std::string(33, 'n'), "name longer than 32 bytes"},
        {"a\nb", "control character in name"},
        {"a\rb", "control character in name"},
        {std::string("a\0b", 3), "control character in name"},
        {"tab\t", "control character in name"},
        {"del\x7F", "control character in name"},
        {"c1\x85", "control character in name"},
        {"c1\x9F", "control character in name"},
    };
    for (const Case& c : cases) {
        // PrintToString writes the name's bytes escaped, so control characters stay readable in a
        // failure message.
        SCOPED_TRACE(testing::PrintToString(c.name));
        EXPECT_EQ(name_fault(c.name), c.fault);
    }
}
