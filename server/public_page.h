#pragma once

#include "score_store.h"

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

// The public high-score page: plain HTML in UTF-8 that needs no script, with the best
// verified scores (rank, name, money, date, the money after each level and a link to the
// replay), the best earnings of each level, and when the page was made.

// How many scores the page shows.
constexpr int public_page_size = 100;

std::string public_page_html(const PageData& page, std::time_t made_at);

// The file name a downloaded replay of score `id` gets: "karvelon-<id>.kvr", the ending of
// the game's own replay files, so that the game's --replay and the verifier take it as
// one of theirs.
std::string replay_download_name(int64_t id);

// A name's bytes (Latin-1, as the game sends them) as UTF-8 text that HTML shows as it is:
// markup characters escaped, any byte that cannot be shown (a control) as U+FFFD.
std::string html_text(std::string_view latin1);

// Ranks with ties shared: equal scores get the rank of the first of them, and the next
// score the rank after all of them (100, 90, 90, 80 are ranked 1, 2, 2, 4).
std::vector<int> shared_ranks(const std::vector<RankedScore>& scores);
