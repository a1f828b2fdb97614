# The other vendors' connectors (Dahua, Hikvision, ONVIF) over their SDKs.
list(APPEND HALVO_SOURCES
  connectors/CDHConnect.cpp
  connectors/CDHConnect.h
  connectors/CHKConnect.cpp
  connectors/CHKConnect.h
  connectors/COnvifConnect.cpp
  connectors/COnvifConnect.h
  connectors/CVendorConnect.cpp
  connectors/CVendorConnect.h
  connectors/DahuaRecordName.cpp
  connectors/DahuaRecordName.h
)
list(APPEND HALVO_LIBS dhnetsdk hcpardix onvifclient)

torvin_add_test(NAME HalvoVendorConnectorTests WIDGETS
  SOURCES connectors/tests/VendorConnectorTests.cpp connectors/tests/DahuaConnectorTests.cpp
  connectors/tests/OnvifCameraConnectorTests.cpp
  LIBS HalvoClientStatic PlayCtrlStatic DhplayStatic TorvinPlayerTestSupport TIMEOUT 60)
if(TARGET HalvoVendorConnectorTests)
  add_dependencies(HalvoVendorConnectorTests torvin_media)
endif()
