# The live-view page on a simulated fleet of 64 channels through the client
# library: CPU and dropped frames with 16 and 64 windows on sub streams, and
# the time from a double-click on a channel in the device tree to the first
# picture in the window.
if(TARGET TorvinPlayerTestSupport)
  torvin_add_bench(NAME LiveViewBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/LiveViewBench.cpp
    LIBS TorvinLiveFleet TorvinLiveView HalvoClientStatic TorvinPlayerTestSupport)
  target_compile_definitions(LiveViewBench PRIVATE TORVIN_BENCH_APP_DIR="${TORVIN_APP_DIR}")
  add_dependencies(LiveViewBench torvin_media)
endif()
