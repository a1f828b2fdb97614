# Simulated devices: frames per second of one live stream and of 64
# concurrent streams of the maker's SDK stand-in, with their CPU; unpaced
# framing of the clip as the baseline of the work per frame.
torvin_add_bench(NAME DevSimBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/DevSimBench.cpp LIBS pardix)
target_compile_definitions(DevSimBench PRIVATE TORVIN_BENCH_APP_DIR="${TORVIN_APP_DIR}")
add_dependencies(DevSimBench torvin_media)
