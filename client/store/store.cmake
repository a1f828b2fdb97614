# Per-user stores: the shared database frame, the device record helpers and
# the store registry.
list(APPEND HALVO_SOURCES
  store/CStoreDatabase.h
  store/CStoreDatabase.cpp
  store/CUserStores.h
  store/CUserStores.cpp
  store/DeviceRecord.h
  store/DeviceRecord.cpp
)

torvin_add_test(NAME HalvoStoreTests
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/store/tests/StoreDatabaseTests.cpp
  LIBS HalvoClientStatic)
