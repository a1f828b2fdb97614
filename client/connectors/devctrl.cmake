# Device configuration by type and device control: the exports, the posting
# side of the configure front, and their tests against the simulated fleet.
list(APPEND HALVO_SOURCES
  api/HalvoControlExports.cpp
  api/HalvoConfigTaskExports.cpp
  connectors/CConfigureHandleConfig.cpp
  connectors/CConfigureMdlConfig.cpp
  connectors/ConfigTypes.cpp
  connectors/ConfigTypes.h
  connectors/CDeviceConfigSession.cpp
  connectors/CDeviceConfigSessionJson.cpp
  connectors/CDeviceConfigSession.h
  connectors/CDeviceSession.h
  connectors/CTalkSession.cpp
  connectors/CAudioCollection.cpp
  connectors/CAudioCollection.h
  connectors/G711.cpp
  connectors/QMyIODevice.cpp
  connectors/QMyIODevice.h
  connectors/G711.h
  connectors/CTalkSession.h
)
find_package(PkgConfig REQUIRED)
pkg_check_modules(JSONCPP REQUIRED IMPORTED_TARGET jsoncpp)
list(APPEND HALVO_LIBS tressa PkgConfig::JSONCPP Qt6::Multimedia)

file(GLOB _devctrl_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/tests/devctrl/*.cpp)
torvin_add_test(NAME HalvoDevControlTests SOURCES ${_devctrl_tests} LIBS HalvoClientStatic TIMEOUT 120)

file(GLOB _config_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/tests/config/*.cpp)
torvin_add_test(NAME HalvoConfigTests SOURCES ${_config_tests} LIBS HalvoClientStatic TIMEOUT 120)
