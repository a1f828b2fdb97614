# Data center: the in-memory hub, the logged-in user and its settings, the
# PTZ cache, the device-password cipher and the small helpers of the library.
list(APPEND HALVO_SOURCES
  api/CDataCenter.h
  api/CDataCenter.cpp
  api/CDataCenterLoad.cpp
  api/CDataCenterUser.cpp
  api/CDataCenterPtz.cpp
  api/ClientHelpers.h
  api/ClientHelpers.cpp
  api/ClientSettingsKeys.h
  api/DeviceCipher.h
  api/DeviceCipher.cpp
  api/PtzRecords.h
)

torvin_add_test(NAME HalvoDataCenterTests
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/api/tests/DataCenterTests.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/api/tests/ClientHelpersTests.cpp
  LIBS HalvoClientStatic)
