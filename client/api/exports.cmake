# The exported interface as a client program sees it: tests that include only
# HalvoClient.h and link the shared library.
file(GLOB _export_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/tests/exports/*.cpp)
torvin_add_test(NAME HalvoExportTests SOURCES ${_export_tests} LIBS HalvoClient TIMEOUT 120)
