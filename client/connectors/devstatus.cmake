# The device status block: the configure module's status read, its front and
# exports, and their tests against the simulated fleet.
list(APPEND HALVO_SOURCES
  api/HalvoStatusExports.cpp
  connectors/CConfigureHandleStatus.cpp
  connectors/CConfigureStatus.cpp
)

file(GLOB _devstatus_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/tests/devstatus/*.cpp)
torvin_add_test(NAME HalvoDevStatusTests SOURCES ${_devstatus_tests} LIBS HalvoClientStatic TIMEOUT 60)
