#include "platform/run_environment.h"

#include "base/format.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <stdexcept>

constexpr const char* default_data_directory = "/opt/Karvelon";

static const char* environment_value(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value ? value : nullptr;
}

std::string data_directory() {
    const char* value = environment_value("KARVELON_DATA");
    std::string directory = value ? value : default_data_directory;
    while (directory.size() > 1 && directory.back() == '/')
        directory.pop_back();
    return directory;
}

std::string data_file(const char* name) {
    return data_directory() + "/" + name;
}

float fixed_frame_step() {
    const char* value = environment_value("KARVELON_FIXED_DT");
    if (!value)
        return -1;
    char* end = nullptr;
    errno = 0;
    double step = std::strtod(value, &end);
    if (errno != 0 || *end != '\0' || !(step >= 0 && step <= 0.2))
        throw std::runtime_error(format_string(
            "KARVELON_FIXED_DT must be a number of seconds from 0 to 0.2, not \"%s\"", value));
    return static_cast<float>(step);
}

void seed_random() {
    const char* value = environment_value("KARVELON_SEED");
    if (!value) {
        std::srand(static_cast<unsigned>(std::time(nullptr)));
        return;
    }
    char* end = nullptr;
    errno = 0;
    unsigned long long seed = std::strtoull(value, &end, 10);
    if (errno != 0 || *end != '\0' || value[0] == '-' || seed > 0xFFFFFFFFull)
        throw std::runtime_error(format_string(
            "KARVELON_SEED must be a whole number from 0 to 4294967295, not \"%s\"", value));
    std::srand(static_cast<unsigned>(seed));
}
