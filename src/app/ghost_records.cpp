#include "app/ghost.h"
#include "records/records.h"

// The one place where the ghost meets the records.
std::optional<std::string> best_run_in_records(int32_t level) {
    return best_level_run(level);
}
