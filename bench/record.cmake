# Decoding and drawing channels while they record into AVI files, against the
# same channels only playing, in the same run.
if(TARGET TorvinPlayerTestSupport)
  torvin_add_bench(NAME RecordBench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/RecordBench.cpp
    LIBS HalvoClientStatic TorvinPlayerTestSupport)
  target_include_directories(RecordBench PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  add_dependencies(RecordBench torvin_media)
endif()
