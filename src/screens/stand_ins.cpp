// Screens that are still to come, standing in for the real ones with the same behaviour
// at their edges: each returns at once. Replacing one is deleting its lines here.
#include "screens/highscore_screen.h"
#include "screens/mission_screen.h"
#include "screens/results_screen.h"
#include "screens/settings_screen.h"
#include "screens/shop_screen.h"
#include "turning/progress.h"

void mission_screen() {}

bool results_screen() {
    int64_t total = 0;
    for (int32_t i = 0; i < piece_count(*progress.current_level) && i < max_pieces; ++i)
        total += progress.piece_scores[i];
    return total >= progress.current_level->min_score;
}

void shop_screen() {}

void settings_screen() {}

void highscore_screen() {}
