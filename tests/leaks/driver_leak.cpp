// Memory a driver library keeps for ever, as Mesa's do.
#include <cstdlib>
#include <cstring>

void* volatile driver_kept = nullptr;

extern "C" __attribute__((noinline)) void driver_keeps_a_cache() {
    driver_kept = std::malloc(1234);
    std::memset(driver_kept, 2, 1234);
    driver_kept = nullptr;
}
