# The fisheye camera's clip on the OpenGL path against the software path and
# bare libavcodec in the same run: CPU per frame, ratios, delay to the screen,
# frames that never reached it; each path named by what it does (only the
# OpenGL path dewarps).
if(TARGET TorvinPlayerTestSupport)
  torvin_add_bench(NAME FisheyeBench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/FisheyeBench.cpp
    LIBS HalvoClientStatic TorvinPlayerTestSupport devsim)
  target_include_directories(FisheyeBench PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/platform/devsim)
  add_dependencies(FisheyeBench torvin_media)
endif()
