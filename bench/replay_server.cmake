# The high-score server checking replays: verified submissions a second, and the list
# served while checks run flat out. It starts the real karvelon-scores, as the tests do,
# and records its replay with the automated player.
karvelon_bench(bench_replay_server ${CMAKE_CURRENT_LIST_DIR}/replay_server_bench.cpp
  ${PROJECT_SOURCE_DIR}/tests/server/server_harness.cpp
  ${PROJECT_SOURCE_DIR}/tests/server/seeded_store.cpp
  LIBS karvelon_server karvelon_replay karvelon_online karvelon_test_support PkgConfig::SQLITE3
  PkgConfig::LIBPQ
  Threads::Threads)
target_include_directories(bench_replay_server PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_compile_definitions(bench_replay_server PRIVATE
  KARVELON_SCORES="$<TARGET_FILE:karvelon-scores>"
  KARVELON_AUTOPLAY="$<TARGET_FILE:karvelon_autoplay>")
add_dependencies(bench_replay_server karvelon-scores karvelon_autoplay)
