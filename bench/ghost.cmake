karvelon_bench(bench_ghost ghost_bench.cpp LIBS karvelon_replay)
target_compile_definitions(bench_ghost PRIVATE
  KARVELON_GOLDEN_REPLAY="${PROJECT_SOURCE_DIR}/tests/replay/autoplay-seed1.kvr")
