# Media engine: decode channels, live sessions, the monitor module and
# handle, and the live-view exports; playback, recording and alarms.
list(APPEND HALVO_SOURCES
  api/HalvoLiveExports.cpp
  api/HalvoPlaybackExports.cpp
  api/HalvoProjectExports.cpp
  media/CAlarmHandle.cpp
  media/CAlarmLinkProcess.h
  media/CAlarmLinkProcess.cpp
  media/CCyclerThread.h
  media/CCyclerThread.cpp
  media/HttpGet.h
  media/HttpGet.cpp
  media/CChannelRecorder.h
  media/CChannelRecorder.cpp
  media/CDecodeChannel.cpp
  media/CDecodeChannel.h
  media/CDecodeChannelManager.cpp
  media/CDecodeSoftChannel.cpp
  media/CDecodeSoftChannel.h
  media/CDecodeSoftChannelOpenGL.cpp
  media/COpenGLSurface.cpp
  media/COpenGLThread.cpp
  media/OpenGLProbe.cpp
  media/CMonitorHandle.cpp
  media/CMonitorMdl.cpp
  media/CMonitorProcess.h
  media/CMonitorProcess.cpp
  media/CNetManager.cpp
  media/CPlayBackMdl.cpp
  media/CPlaybackHandle.cpp
  media/CPlaybackHandle.h
  media/CPlaybackSession.cpp
  media/CPlaybackSessionTable.cpp
  media/LocalRecordIndex.cpp
  media/CPreviewSession.cpp
  media/CPreviewSessionRecording.cpp
  media/CMonitorMdlRecording.cpp
  media/CMonitorHandleRecording.cpp
  media/RecordClock.h
  media/DiskSpace.h
  media/DiskSpace.cpp
  media/RecordClock.cpp
  api/HalvoRecordExports.cpp
  media/CRecordMdl.cpp
  media/RecordRecovery.h
  media/RecordRecovery.cpp
  media/CTcpSocket.h
  media/CTcpSocket.cpp
  media/LiveDevices.cpp
  media/LiveTask.cpp
)
list(APPEND HALVO_LIBS Ostrel PlayCtrl Dhplay Quendle Fennic Qt6::Gui Qt6::Widgets Qt6::OpenGL GLEW::GLEW OpenGL::GLX
  X11::X11)
find_package(GLEW REQUIRED)
find_package(OpenGL REQUIRED COMPONENTS OpenGL GLX)
find_package(X11 REQUIRED)

if(TARGET TorvinPlayerTestSupport)
  file(GLOB _live_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/tests/*.cpp)
  torvin_add_test(NAME HalvoLiveTests WIDGETS SOURCES ${_live_tests} LIBS HalvoClientStatic TorvinPlayerTestSupport
    TIMEOUT 120)
  if(TARGET HalvoLiveTests)
    add_dependencies(HalvoLiveTests torvin_media)
    target_include_directories(HalvoLiveTests PRIVATE ${CMAKE_SOURCE_DIR}/platform/devsim)
  endif()
endif()

# The OpenGL render path needs an X server with GLX.
if(TARGET TorvinPlayerTestSupport)
  torvin_add_xvfb_test(NAME OpenGLRenderTests SOURCES ${CMAKE_CURRENT_LIST_DIR}/xtests/OpenGLRenderTests.cpp
    LIBS HalvoClientStatic TorvinPlayerTestSupport Qt6::Test)
  torvin_add_xvfb_test(NAME FisheyeLiveTests SOURCES ${CMAKE_CURRENT_LIST_DIR}/xtests/FisheyeLiveTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/LiveTestSupport.cpp LIBS HalvoClientStatic TorvinPlayerTestSupport Qt6::Test)
  foreach(_t OpenGLRenderTests FisheyeLiveTests)
    if(TARGET ${_t})
      target_include_directories(${_t} PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_SOURCE_DIR}/platform/devsim)
    endif()
  endforeach()
  if(TARGET FisheyeLiveTests)
    add_dependencies(FisheyeLiveTests torvin_media)
  endif()
endif()
