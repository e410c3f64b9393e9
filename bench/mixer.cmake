karvelon_bench(bench_mixer ${CMAKE_CURRENT_LIST_DIR}/mixer_bench.cpp LIBS karvelon_mixer)
