# The device configuration window left open with a page loaded: idle CPU of
# the process against a bare Qt window in the same run.
if(TARGET TorvinConfigHarness)
  torvin_add_bench(NAME ConfigIdleBench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ConfigIdleBench.cpp
    LIBS TorvinConfigHarness Qt6::Test)
  target_compile_definitions(ConfigIdleBench PRIVATE TORVIN_BENCH_APP_DIR="${TORVIN_APP_DIR}")
endif()
