# An alarm storm of the simulated fleet through the client library to the
# facade, with the main window showing a live-view page: alarms per second
# raised against those reaching the client callback and the facade's slot
# (ratio, losses, p50/p99 delay), and the GUI thread's timer lateness (mean,
# p99, longest stall) during the storm against idle; also with 16 live windows
# of a simulated NVR playing.
if(TARGET TorvinPlayerTestSupport)
  torvin_add_bench(NAME AlarmStormBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/AlarmStormBench.cpp
    LIBS TorvinProgram TorvinLiveFleet TorvinLiveView HalvoClientStatic TorvinPlayerTestSupport)
  target_compile_definitions(AlarmStormBench PRIVATE TORVIN_BENCH_APP_DIR="${TORVIN_APP_DIR}")
  target_include_directories(AlarmStormBench PRIVATE ${CMAKE_SOURCE_DIR}/platform/devsim)
  add_dependencies(AlarmStormBench torvin_media)
endif()
