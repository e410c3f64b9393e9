# The yardstick of the whole-game figures (start-up time, peak memory): a bare window with
# a GL context, one clear and one swap. See bench/README.md.
add_executable(bench_bare_window bare_window.cpp)
target_link_libraries(bench_bare_window PRIVATE PkgConfig::SDL2 PkgConfig::GL)
