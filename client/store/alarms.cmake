# Alarm settings of device channels: the cache, the store and the exports.
list(APPEND HALVO_SOURCES
  api/CAlarmSettingCache.h
  api/CAlarmSettingCache.cpp
  api/CDataCenterAlarms.cpp
  api/HalvoAlarmExports.cpp
  store/CAlarmManager.h
  store/CAlarmManager.cpp
)

torvin_add_test(NAME HalvoAlarmSettingsTests
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/store/tests/StoresTestSupport.h
          ${CMAKE_CURRENT_SOURCE_DIR}/store/tests/AlarmSettingsTests.cpp
  LIBS HalvoClientStatic TIMEOUT 120)
