# The high-score server under load: it starts the real karvelon-scores, as the tests do.
karvelon_bench(bench_server ${CMAKE_CURRENT_LIST_DIR}/server_bench.cpp
  ${PROJECT_SOURCE_DIR}/tests/server/server_harness.cpp
  LIBS karvelon_online karvelon_test_support PkgConfig::SQLITE3 PkgConfig::LIBPQ Threads::Threads)
target_include_directories(bench_server PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_compile_definitions(bench_server PRIVATE KARVELON_SCORES="$<TARGET_FILE:karvelon-scores>")
add_dependencies(bench_server karvelon-scores)
