# XML models of the library (alarm linkage, backup plan and schedule, monitor
# scheme, user and drive descriptions) and the face record store.
set(_xml_models
  XmlModelIo ListCursor AlarmLinkEventType AlarmSetEntry AlarmLinkPolicy AlarmLinkEvent AlarmLinkEntry
  CXmlAlarmLinkManager CXmlBackupDisk CXmlBackupChannel CXmlBackUpManager CXmlBackupPeriod CXmlBackupWeek
  CXmlBackupPeriodTimeManager XMLChannel XMLItemTask XMLWindow XMLTask XMLProject XMLMonitorScheme
  UserDeviceInfo UserIdEntry CXmlUserInfo CXmlUserIdList CXmlDrivesInfo CXmlModelSet)
foreach(_m ${_xml_models})
  list(APPEND HALVO_SOURCES store/xml/${_m}.h)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/store/xml/${_m}.cpp)
    list(APPEND HALVO_SOURCES store/xml/${_m}.cpp)
  endif()
endforeach()
list(APPEND HALVO_SOURCES
  store/CAiFaceInfoManager.h
  store/CAiFaceInfoManager.cpp
  api/CDataCenterXml.cpp
)
list(APPEND HALVO_LIBS PkgConfig::TINYXML2)

set(_xml_tests
  XmlTestSupport.h
  XmlModelIoTests.cpp
  AlarmLinkTests.cpp
  BackupPlanTests.cpp
  MonitorSchemeTests.cpp
  UserFilesTests.cpp
  XmlDataCenterTests.cpp
  AiFaceStoreTests.cpp
)
list(TRANSFORM _xml_tests PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/store/tests/xml/)
torvin_add_test(NAME HalvoXmlModelTests
  SOURCES ${_xml_tests}
  LIBS HalvoClientStatic)
if(TARGET HalvoXmlModelTests)
  target_include_directories(HalvoXmlModelTests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/store/xml)
  target_compile_definitions(HalvoXmlModelTests PRIVATE
    XML_SCHEMA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/store/tests/xml/schemas")
endif()
