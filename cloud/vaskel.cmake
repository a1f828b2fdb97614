# Sources and tests of the cloud-account library.
list(APPEND VASKEL_SOURCES
  Vaskel.h
  CloudWire.h CloudWire.cpp
  CloudHandshake.h CloudHandshake.cpp
  CloudTransport.h CloudTransport.cpp
  CloudMessages.h CloudMessages.cpp
  CloudClient.h CloudClient.cpp
  VaskelExports.cpp)
list(APPEND VASKEL_LIBS PkgConfig::TINYXML2 HalvoCommon)

# A loopback cloud server speaking the protocol, for this library's tests and
# for the tests of the libraries that call it.
add_library(vaskel_fakeserver STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/FakeCloudServer.h
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/FakeCloudServer.cpp)
target_include_directories(vaskel_fakeserver PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/tests)
target_link_libraries(vaskel_fakeserver PUBLIC VaskelStatic Threads::Threads)

torvin_add_test(NAME VaskelTests
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/WireTests.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/HandshakeTests.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/MessageTests.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/TransportTests.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/ExportTests.cpp
  LIBS VaskelStatic vaskel_fakeserver)
