# The tour cycler, alone and on the running library.
torvin_add_test(NAME HalvoTourTests
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/media/tests/tour/TourCyclerTests.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/store/tests/StoresTestSupport.h
  LIBS HalvoClientStatic TIMEOUT 120)
