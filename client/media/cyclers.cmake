# The tour and alarm-link cyclers and the alarm upload, alone and on the
# running library.
torvin_add_test(NAME HalvoTourTests
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/media/tests/tour/TourCyclerTests.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/store/tests/StoresTestSupport.h
  LIBS HalvoClientStatic TIMEOUT 120)
torvin_add_test(NAME HalvoAlarmLinkTests
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/media/tests/alarmlink/AlarmLinkTests.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/media/tests/alarmlink/AlarmUploadTests.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/media/tests/alarmlink/LoopbackHttpServer.h
          ${CMAKE_CURRENT_SOURCE_DIR}/media/tests/alarmlink/ScriptedTcpServer.h
          ${CMAKE_CURRENT_SOURCE_DIR}/store/tests/StoresTestSupport.h
  LIBS HalvoClientStatic TIMEOUT 120)
