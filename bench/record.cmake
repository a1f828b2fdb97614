# Decoding and drawing channels while they record into AVI files, against the
# same channels only playing, in the same run.
if(TARGET TorvinPlayerTestSupport)
  torvin_add_bench(NAME RecordBench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/RecordBench.cpp
    ${CMAKE_SOURCE_DIR}/app/liveview/tools/SimulatedGrid.cpp
    LIBS TorvinLiveView HalvoClientStatic TorvinPlayerTestSupport)
  target_include_directories(RecordBench PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/app/liveview/tools
                                                 ${CMAKE_SOURCE_DIR}/platform/devsim)
  target_compile_definitions(RecordBench PRIVATE TORVIN_BENCH_APP_DIR="${TORVIN_APP_DIR}")
  add_dependencies(RecordBench torvin_media)
endif()
