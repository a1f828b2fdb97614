# Media engine: live view, playback, recording, alarms and decode channels.
list(APPEND HALVO_SOURCES
  media/CAlarmHandle.cpp
  media/CDecodeChannelManager.cpp
  media/CMonitorHandle.cpp
  media/CMonitorMdl.cpp
  media/CNetManager.cpp
  media/CPlayBackMdl.cpp
  media/CPlaybackHandle.cpp
  media/CRecordMdl.cpp
)
