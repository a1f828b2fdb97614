# Local recording's stores and settings: the schedule store (selvane.db), the
# storage index (storage.db), the record settings with the window schedules,
# and their exports.
list(APPEND HALVO_SOURCES
  store/LocalRecordEntry.h
  store/CSelvaneManager.h
  store/CSelvaneManager.cpp
  store/CStorageManager.h
  store/CStorageManager.cpp
  api/CRecordSettingManager.h
  api/CRecordSettingManager.cpp
  api/SelvaneInfoHolder.h
  api/SelvaneInfoHolder.cpp
  api/HalvoScheduleExports.cpp
)

torvin_add_test(NAME HalvoRecordStoresTests
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/store/tests/ScheduleStoreTests.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/store/tests/StorageStoreTests.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/store/tests/RecordSettingsTests.cpp
  LIBS HalvoClientStatic)
