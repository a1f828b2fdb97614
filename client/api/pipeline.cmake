# Request pipeline: task records, module threads, message center, router,
# dispatch thread, lifecycle exports and the error log.
list(APPEND HALVO_SOURCES
  api/HalvoClient.h
  api/CAppThread.cpp
  api/CLogicMdl.cpp
  api/CMessageCenter.cpp
  api/CProcessBase.cpp
  api/CWriteLogThread.cpp
  api/ClientResult.cpp
  api/DrawCallbackTable.cpp
  api/HalvoLifecycle.cpp
  api/LibraryGuard.h
  api/LibraryGuard.cpp
  api/PlayWindow.cpp
)

file(GLOB _pipeline_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/tests/pipeline/*.cpp)
torvin_add_test(NAME HalvoPipelineTests SOURCES ${_pipeline_tests} LIBS HalvoClientStatic TIMEOUT 60)
