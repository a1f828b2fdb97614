# Device login module (its helpers), the device, user, login and cloud
# exports, and their tests against the simulated fleet and a loopback cloud
# server.
list(APPEND HALVO_SOURCES
  api/CDataCenterDeviceAccess.cpp
  connectors/HostNetwork.cpp
  connectors/HostNetwork.h
  connectors/LoginQueues.cpp
  connectors/LoginQueues.h
  api/CloudAccount.cpp
  api/CloudAccount.h
  api/DeviceKey.cpp
  api/DeviceKey.h
  api/HalvoDeviceExports.cpp
  api/HalvoUserExports.cpp
  api/LoginThrottle.cpp
  api/LoginThrottle.h
)
list(APPEND HALVO_LIBS Vaskel)

file(GLOB _login_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/tests/logins/*.cpp)
torvin_add_test(NAME HalvoLoginTests SOURCES ${_login_tests} LIBS HalvoClientStatic vaskel_fakeserver TIMEOUT 120)
