# Decode-and-draw through the maker's player against bare libavcodec decoding
# of the same clip in the same run: CPU per frame and the ratio.
if(TARGET TorvinPlayerTestSupport)
  torvin_add_bench(NAME PlayerBench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/PlayerBench.cpp
    LIBS OstrelStatic TorvinPlayerTestSupport)
  target_include_directories(PlayerBench PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  add_dependencies(PlayerBench torvin_media)
endif()
