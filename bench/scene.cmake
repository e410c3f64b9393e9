# Whole play frames drawn offscreen from the game's pack, and the wood's geometry alone.
karvelon_bench(bench_scene scene_bench.cpp LIBS karvelon_scene)
add_dependencies(bench_scene karvelon_data)
target_compile_definitions(bench_scene PRIVATE KARVELON_BENCH_DATA_DIR="${KARVELON_DATA_DIR}")
