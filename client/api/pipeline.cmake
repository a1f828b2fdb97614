# Request pipeline: task records, module threads, message center, router,
# dispatch thread, lifecycle exports and the error log.
list(APPEND HALVO_SOURCES
  api/HalvoClient.h
  api/HalvoLifecycle.cpp
)
