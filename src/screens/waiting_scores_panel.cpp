/*
 * Reports, on the high-score screen, the scores kept while the server could not be reached,
 * through the one global waiting_scores_panel that every function here reads or writes.
 * send_waiting_scores rebuilds it from the local store, sending each kept score and then either
 * forgetting it or noting another try; keep_for_later adds one score of this visit. Both end in
 * render_panel, which lays the text out with waiting_scores_lines and renders it into the panel's
 * label. draw_waiting_scores only draws that label each frame.
 */
#include "screens/waiting_scores_panel.h"

#include "base/format.h"
#include "online/highscore_config.h"
#include "online/highscore_server.h"
#include "online/http_client.h"
#include "platform/window.h"
#include "records/pending_scores.h"
#include "screens/widgets.h"

#include <SDL_ttf.h>
#include <cstdio>
#include <ctime>

WaitingScoresPanel waiting_scores_panel;

namespace {
// Under the title picture (64 pixels high at its place), above the status line.
constexpr int panel_top = 84;
constexpr int gap_above_status = 8;

// The sender given to send_waiting: each form is posted to the configured server's submit path.
void post_to_server(const std::string& form) {
    http_request(highscore_server(), highscore_submit_path, form);
}

// Gives -1 when SDL_ttf cannot measure the text; fitting_line counts that as not fitting.
int font_width(const std::string& text) {
    int width = 0;
    return TTF_SizeText(ui_font, text.c_str(), &width, nullptr) == 0 ? width : -1;
}

void announce_waiting(int waiting) {
    std::printf("scores waiting: %d\n", waiting);
    std::fflush(stdout);
}

// The text cut so that it fits `room` pixels, with "..." where it was cut.
std::string fitting_line(const std::string& text, int room,
                         const std::function<int(const std::string&)>& width_of) {
    const auto fits = [&](const std::string& line) {
        const int width = width_of(line);
        return width >= 0 && width <= room;
    };
    if (fits(text))
        return text;
    // The longest start that fits with the dots: none at all always counts as fitting.
    size_t fitting = 0, too_long = text.size();
    // Binary search: fitting is a length known to fit with the dots, too_long one taken as not
    // fitting. At 1 pixel per character with room 8 and 10 characters, 5 fits (8 px) while 7 and 6
    // do not, giving 5 characters and "...". If width_of always fails, the line becomes just
    // "...".
    while (too_long - fitting > 1) {
        const size_t middle = fitting + (too_long - fitting) / 2;
        (fits(text.substr(0, middle) + "...") ? fitting : too_long) = middle;
    }
    return text.substr(0, fitting) + "...";
}

// Any fate other than sent or refused leaves the switch and reads as waiting, with the outcome's
// reason.
std::string row_line(const WaitingScoresPanel::Row& row) {
    switch (row.outcome.fate) {
    case SubmissionFate::sent:
        return format_string("%d %s: sent", row.score, row.name.c_str());
    case SubmissionFate::refused:
        return format_string("%d %s: refused (%s)", row.score, row.name.c_str(),
                             row.outcome.reason.c_str());
    case SubmissionFate::waiting:
        break;
    }
    return format_string("%d %s: waiting (%s)", row.score, row.name.c_str(),
                         row.outcome.reason.c_str());
}

// As many lines as whole line skips fit in the area's height. A font with no positive skip gives
// none, so the label is rendered empty.
void render_panel() {
    WaitingScoresPanel& panel = waiting_scores_panel;
    const Rect area = waiting_scores_area();
    const int line_height = TTF_FontLineSkip(ui_font);
    const std::vector<std::string> lines = waiting_scores_lines(
        panel, area.width, line_height > 0 ? area.height / line_height : 0, font_width);
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    render_label(panel.text, ui_font, text);
}
} // namespace

std::vector<std::string>
waiting_scores_lines(const WaitingScoresPanel& panel, int room, int max_lines,
                     const std::function<int(const std::string&)>& width_of) {
    std::vector<std::string> lines;
    if (!panel.problem.empty())
        lines.push_back(panel.problem);
    if (panel.waiting == 1)
        lines.push_back("1 score waiting for the server");
    else if (panel.waiting > 1)
        lines.push_back(format_string("%d scores waiting for the server", panel.waiting));
    else if (!panel.rows.empty())
        lines.push_back("No score waiting for the server");
    if (panel.waiting > 0)
        lines.push_back("(sent again when the high scores open)");
    for (const WaitingScoresPanel::Row& row : panel.rows)
        lines.push_back(row_line(row));
    // Checked after the lines are built, so a panel without room shows nothing, not even the
    // problem.
    if (max_lines < 1)
        return {};
    // The rows that do not fit are counted on the last line that does.
    if (int(lines.size()) > max_lines) {
        // The last kept line gives way to the count, so one line more than the overflow is left
        // out: 12 lines in room for 10 keep 9 and add "and 3 more".
        const int left_out = int(lines.size()) - max_lines + 1;
        lines.resize(size_t(max_lines - 1));
        lines.push_back(format_string("and %d more", left_out));
    }
    // Cut after the count line is added, so that line fits as well.
    for (std::string& line : lines)
        line = fitting_line(line, room, width_of);
    return lines;
}

Rect waiting_scores_area() {
    // The area ends 58 pixels above the screen's middle: at 1024 by 768 it is 492 by 242 at (10,
    // 84). A screen too short for that gives a height of 0.
    const int bottom = screen_height / 2 - 50 - gap_above_status;
    return {10, panel_top, screen_width / 2 - 20, bottom > panel_top ? bottom - panel_top : 0};
}

void send_waiting_scores() {
    WaitingScoresPanel& panel = waiting_scores_panel;
    // Cleared first, so the panel tells only this visit and waiting is recounted from this
    // sending.
    panel.rows.clear();
    panel.problem.clear();
    panel.waiting = 0;
    std::string error;
    const std::optional<std::vector<WaitingScoreRow>> kept = waiting_score_rows(error);
    // When the store cannot be read, nothing is sent and nothing is printed.
    if (!kept) {
        panel.problem = "Waiting scores cannot be read: " + error;
        render_panel();
        return;
    }
    std::vector<Submission> submissions;
    for (const WaitingScoreRow& row : *kept)
        submissions.push_back({row.name, row.score, row.replay});
    const std::vector<SubmissionOutcome> outcomes =
        send_waiting(submissions, submit_key(), post_to_server);

    // outcomes[i] is read as the outcome of (*kept)[i], the order in which the submissions were
    // built.
    for (size_t i = 0; i < kept->size(); ++i) {
        const WaitingScoreRow& row = (*kept)[i];
        const SubmissionOutcome& outcome = outcomes[i];
        panel.rows.push_back({row.score, row.name, outcome});
        // A score that the server took or refused is kept no longer; one that cannot be
        // forgotten is sent again next time, which the server answers as stored.
        const std::string failed = outcome.fate == SubmissionFate::waiting
                                       ? note_waiting_score_try(row.id, outcome.reason)
                                       : forget_waiting_score(row.id);
        // A later failure overwrites the message; the remaining rows are still handled.
        if (!failed.empty())
            panel.problem = "Waiting scores cannot be updated: " + failed;
        if (outcome.fate == SubmissionFate::waiting)
            panel.waiting += 1;
    }
    announce_waiting(panel.waiting);
    render_panel();
}

bool keep_for_later(const Submission& submission, const SubmissionOutcome& outcome) {
    WaitingScoresPanel& panel = waiting_scores_panel;
    // Kept with the current time and the outcome's reason, for the next send_waiting_scores to
    // send.
    const WaitingScoreRow row{0,
                              submission.name,
                              submission.score,
                              submission.replay,
                              static_cast<int64_t>(std::time(nullptr)),
                              1,
                              outcome.reason};
    const std::string error = keep_waiting_score(row);
    if (!error.empty()) {
        panel.problem = "Your score could not be kept for later: " + error;
        render_panel();
        return false;
    }
    panel.rows.push_back({submission.score, submission.name, outcome});
    panel.waiting += 1;
    announce_waiting(panel.waiting);
    render_panel();
    return true;
}

void draw_waiting_scores() {
    const WaitingScoresPanel& panel = waiting_scores_panel;
    if (panel.rows.empty() && panel.problem.empty() && panel.waiting == 0)
        return;
    const Rect area = waiting_scores_area();
    draw_label_at(panel.text, float(area.x), float(area.y));
}
