# The audio callback's work: streamed music plus eight playing sounds.
karvelon_bench(bench_audio ${CMAKE_CURRENT_LIST_DIR}/audio_bench.cpp ${PROJECT_SOURCE_DIR}/tests/audio/audio_fixtures.cpp
               LIBS karvelon_audio karvelon_test_support PkgConfig::VORBISENC)
target_include_directories(bench_audio PRIVATE ${PROJECT_SOURCE_DIR}/tests/audio ${PROJECT_SOURCE_DIR}/tests)
