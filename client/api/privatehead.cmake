# The exports that wrap a frame in the maker's private frame header.
list(APPEND HALVO_SOURCES api/PrivateHead.cpp)
torvin_add_test(NAME PrivateHeadTests SOURCES api/tests/privatehead/PrivateHeadTests.cpp LIBS HalvoClientStatic)
