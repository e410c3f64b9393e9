#include "app/ghost.h"
#include "records/records.h"

// Apart from the ghost's other code, which reads replays: the records and the replay
// format each name how a game ended in their own way.
std::optional<std::string> best_run_in_records(int32_t level) {
    return best_level_run(level);
}
