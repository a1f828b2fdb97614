# Record stores of the logged-in user: devices and groups (with the device
# backup file), local users, tours and view projects; the data center's rules
# around them.
list(APPEND HALVO_SOURCES
  store/StoreSupport.h
  store/DevicesBackup.h
  store/DevicesBackup.cpp
  store/CDeviceInfoManager.h
  store/CDeviceInfoManager.cpp
  store/CUserInfoManager.h
  store/CUserInfoManager.cpp
  store/CProjectStore.h
  store/CTourInfoManager.h
  store/CTourInfoManager.cpp
  store/CViewProjectInfoManager.h
  store/CViewProjectInfoManager.cpp
  api/CDataCenterDevices.cpp
  api/CDataCenterUsers.cpp
  api/CDataCenterProjects.cpp
  api/CDataCenterLan.cpp
)

set(_stores_tests
  DataCenterRulesTests.cpp
  DeviceStoreTests.cpp
  UserStoreTests.cpp
  ProjectStoreTests.cpp
)
list(TRANSFORM _stores_tests PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/store/tests/)
torvin_add_test(NAME HalvoStoresTests
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/store/tests/StoresTestSupport.h ${_stores_tests}
  LIBS HalvoClientStatic)
