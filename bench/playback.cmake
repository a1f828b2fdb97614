# Playback through the client library against a live open of the same channel
# in the same run: time to the first decoded picture, and seek latency for
# device and local files.
if(TARGET TorvinPlayerTestSupport)
  torvin_add_bench(NAME PlaybackBench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/PlaybackBench.cpp
    LIBS HalvoClientStatic TorvinPlayerTestSupport)
  target_include_directories(PlaybackBench PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/platform/devsim)
  target_compile_definitions(PlaybackBench PRIVATE TORVIN_BENCH_APP_DIR="${TORVIN_APP_DIR}")
  add_dependencies(PlaybackBench torvin_media)
endif()
