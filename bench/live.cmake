# Decode-and-draw through the library's decode channels against bare
# libavcodec decoding of the same frames in the same run: CPU per frame and
# the ratio, frames dropped, delay from a frame entering the channel to its
# picture in the window.
if(TARGET TorvinPlayerTestSupport)
  torvin_add_bench(NAME LiveBench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/LiveBench.cpp
    LIBS HalvoClientStatic TorvinPlayerTestSupport)
  target_include_directories(LiveBench PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  add_dependencies(LiveBench torvin_media)
endif()
