# Login to the first decoded picture: the simulated ONVIF camera over SOAP and
# RTSP against the maker's simulated camera in process, in the same run (ratio).
torvin_add_bench(NAME OnvifBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/OnvifBench.cpp
  LIBS onvifclient pardix devsim PkgConfig::FFMPEG)
target_compile_definitions(OnvifBench PRIVATE TORVIN_BENCH_APP_DIR="${TORVIN_APP_DIR}")
add_dependencies(OnvifBench torvin_media)
