// A program that ends clean ("clean"), loses memory of its own ("leak"), or has a library
// named like a GL driver's lose some ("driver"), for the test of the leak checker's rules.
#include <cstdlib>
#include <cstring>

extern "C" void driver_keeps_a_cache();

namespace {
void* volatile kept = nullptr;

// Allocates a buffer and drops the only pointer to it.
__attribute__((noinline)) void lose_a_buffer() {
    kept = std::malloc(4321);
    std::memset(kept, 1, 4321);
    kept = nullptr;
}
} // namespace

int main(int argc, char** argv) {
    const char* mode = argc == 2 ? argv[1] : "";
    if (std::strcmp(mode, "leak") == 0)
        lose_a_buffer();
    else if (std::strcmp(mode, "driver") == 0)
        driver_keeps_a_cache();
    return 0;
}
