#pragma once

#include "base/rect.h"
#include "graphics/label.h"
#include "online/waiting_scores.h"

#include <functional>
#include <string>
#include <vector>

// The high-score screen's account of the scores that waited for the network: on entering
// the screen the kept scores are sent again (oldest first), and the panel under the title
// says what became of each in this visit and how many still wait. A submission of this
// visit that finds no server is kept too. The local database's troubles are said here as
// well, so that no score is lost unseen.

struct WaitingScoresPanel {
    struct Row {
        int32_t score = 0;
        std::string name;
        SubmissionOutcome outcome;
    };
    std::vector<Row> rows; // this visit's scores that waited or were kept
    int waiting = 0;       // kept scores that still wait, all visits together
    std::string problem;   // what went wrong with the local database in this visit
    Label text;            // the panel, rendered
};
extern WaitingScoresPanel waiting_scores_panel;

// Starts a visit: sends every kept score again and keeps the outcomes to show. Prints
// "scores waiting: N" with the number still waiting after it.
void send_waiting_scores();

// Keeps a submission of this visit that must wait. True once it is kept; false (with the
// reason on the panel and a warning) when the local database cannot take it, so that the
// caller keeps the score on offer instead. Prints "scores waiting: N".
bool keep_for_later(const Submission& submission, const SubmissionOutcome& outcome);

// Where the panel goes: under the screen's title, in the left half, above the status line.
Rect waiting_scores_area();

// The panel's lines, each cut to `room` pixels as `width_of` measures text, at most
// `max_lines` of them (the last saying how many more there are when they do not fit).
std::vector<std::string>
waiting_scores_lines(const WaitingScoresPanel& panel, int room, int max_lines,
                     const std::function<int(const std::string&)>& width_of);

void draw_waiting_scores();
