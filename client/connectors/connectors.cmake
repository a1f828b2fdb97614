# Vendor connectors: the connector interface and factory, and the maker's
# connector over its device SDK.
list(APPEND HALVO_SOURCES
  connectors/CKorvelConnect.cpp
  connectors/CKorvelConnect.h
  connectors/CKorvelConnectRecords.cpp
  connectors/CKorvelConnectSearch.cpp
  connectors/ISocketInterFace.cpp
  connectors/ISocketInterFace.h
  connectors/SocketInterFaceFactory.cpp
)
list(APPEND HALVO_LIBS pardix)

torvin_add_test(NAME ConnectorTests SOURCES connectors/tests/KorvelConnectTests.cpp
  connectors/tests/ConnectorInterfaceTests.cpp LIBS HalvoClientStatic TIMEOUT 60)
