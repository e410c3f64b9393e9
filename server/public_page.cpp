#include "public_page.h"

#include <algorithm>

namespace {
constexpr const char* style =
    "body{font-family:'DejaVu Sans',Verdana,sans-serif;background:#f4efe6;color:#2b2118;"
    "margin:2em auto;max-width:62em;padding:0 1em}"
    "h1{color:#6b3e1c;margin-bottom:.2em}h2{color:#6b3e1c;margin-top:1.6em}"
    "table{border-collapse:collapse;width:100%;background:#fffaf2}"
    "th,td{padding:.35em .6em;border-bottom:1px solid #e0d4c0;text-align:left}"
    "th{background:#8a5a2b;color:#fff}th.number{text-align:right}td.money,td.level{text-align:"
    "right;"
    "font-variant-numeric:tabular-nums}tr:nth-child(even) td{background:#f8f0e3}"
    "p.made{color:#7a6a58;font-size:.9em;margin-top:2em}p.empty{font-size:1.1em}";

std::string utc_text(std::time_t when, const char* format) {
    std::tm parts{};
    gmtime_r(&when, &parts);
    char text[64];
    size_t size = std::strftime(text, sizeof text, format, &parts);
    return std::string(text, size);
}

int levels_shown(const PageData& page) {
    int most = 0;
    for (const RankedScore& score : page.scores)
        for (const LevelRecord& level : score.levels)
            most = std::max(most, level.level);
    return std::min(most, 99);
}

std::string level_cell(const RankedScore& score, int level) {
    for (const LevelRecord& line : score.levels)
        if (line.level == level) {
            std::string pieces;
            for (int32_t piece : line.piece_scores)
                pieces += (pieces.empty() ? "" : " + ") + std::to_string(piece);
            return "<td class=\"level\" title=\"pieces: " + pieces + "\">" +
                   std::to_string(line.money_after) + "</td>";
        }
    return "<td class=\"level\"></td>";
}
} // namespace

std::string replay_download_name(int64_t id) {
    return "karvelon-" + std::to_string(id) + ".kvr";
}

std::string html_text(std::string_view latin1) {
    std::string out;
    out.reserve(latin1.size() + 8);
    for (char c : latin1) {
        auto byte = static_cast<unsigned char>(c);
        switch (byte) {
        case '<':
            out += "&lt;";
            continue;
        case '>':
            out += "&gt;";
            continue;
        case '&':
            out += "&amp;";
            continue;
        case '"':
            out += "&quot;";
            continue;
        case '\'':
            out += "&#39;";
            continue;
        }
        if (byte < 0x20 || byte == 0x7f || (byte >= 0x80 && byte < 0xa0))
            out += "\xef\xbf\xbd"; // U+FFFD: no control reaches the page
        else if (byte < 0x80)
            out += char(byte);
        else {
            out += char(0xc0 | (byte >> 6));
            out += char(0x80 | (byte & 0x3f));
        }
    }
    return out;
}

std::vector<int> shared_ranks(const std::vector<RankedScore>& scores) {
    std::vector<int> ranks;
    for (size_t i = 0; i < scores.size(); ++i)
        ranks.push_back(i > 0 && scores[i].score == scores[i - 1].score ? ranks.back()
                                                                        : int(i) + 1);
    return ranks;
}

std::string public_page_html(const PageData& page, std::time_t made_at) {
    std::string html = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                       "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                       "<title>Karvelon high scores</title>\n<style>";
    html += style;
    html += "</style>\n</head>\n<body>\n<h1>Karvelon high scores</h1>\n"
            "<p>Every score here was proven by its replay: the server played the game again "
            "and arrived at the same money.</p>\n";

    if (page.scores.empty()) {
        html += "<p class=\"empty\" id=\"empty\">No verified scores yet.</p>\n";
    } else {
        int levels = levels_shown(page);
        html += "<table id=\"scores\">\n<thead><tr><th>Rank</th><th>Name</th>"
                "<th class=\"number\">Money</th><th>Date</th>";
        for (int level = 1; level <= levels; ++level)
            html += "<th class=\"number\">Level " + std::to_string(level) + "</th>";
        html += "<th>Replay</th></tr></thead>\n<tbody>\n";
        std::vector<int> ranks = shared_ranks(page.scores);
        for (size_t i = 0; i < page.scores.size(); ++i) {
            const RankedScore& score = page.scores[i];
            std::string id = std::to_string(score.id);
            html += "<tr id=\"score-" + id + "\"><td class=\"rank\">" + std::to_string(ranks[i]) +
                    "</td><td class=\"name\">" + html_text(score.name) +
                    "</td><td class=\"money\">" + std::to_string(score.score) +
                    "</td><td class=\"date\">" +
                    utc_text(std::time_t(score.submitted_at), "%Y-%m-%d") + "</td>";
            for (int level = 1; level <= levels; ++level)
                html += level_cell(score, level);
            html += "<td><a href=\"replays/" + id + "\" download=\"" +
                    replay_download_name(score.id) + "\">replay</a></td></tr>\n";
        }
        html += "</tbody>\n</table>\n";
        if (levels > 0)
            html += "<p>The level columns show the money after each level; hover over one "
                    "for its pieces' scores.</p>\n";
    }

    html += "<h2>Best of each level</h2>\n";
    if (page.level_bests.empty()) {
        html += "<p class=\"empty\" id=\"no-level-bests\">No level has been played yet.</p>\n";
    } else {
        html +=
            "<table id=\"level-bests\">\n<thead><tr><th>Level</th><th class=\"number\">Earned</th>"
            "<th>By</th></tr></thead>\n<tbody>\n";
        for (const LevelBest& best : page.level_bests)
            html += "<tr><td>" + std::to_string(best.level) + "</td><td class=\"money\">" +
                    std::to_string(best.earned) + "</td><td class=\"name\">" +
                    html_text(best.name) + "</td></tr>\n";
        html += "</tbody>\n</table>\n";
    }
    html += "<p class=\"made\" id=\"made\">This page was made on " +
            utc_text(made_at, "%Y-%m-%d at %H:%M:%S UTC") + ".</p>\n</body>\n</html>\n";
    return html;
}
