karvelon_bench(bench_replay replay_bench.cpp LIBS karvelon_replay)
target_compile_definitions(bench_replay PRIVATE
  KARVELON_GOLDEN_REPLAY="${PROJECT_SOURCE_DIR}/tests/replay/autoplay-seed1.kvr")
