# Configure, device-control and login module threads with their handles.
list(APPEND HALVO_SOURCES
  connectors/CConfigureHandle.cpp
  connectors/CConfigureHandleTasks.cpp
  connectors/CConfigureHandle.h
  connectors/CConfigureMdl.cpp
  connectors/CConfigureChannelTasks.cpp
  connectors/CConfigurePlateLists.cpp
  connectors/CConfigureUpgrade.cpp
  connectors/CDeviceLogSearch.cpp
  connectors/DeviceLogFormat.cpp
  connectors/CConfigurePtz.cpp
  connectors/CDevControlMdl.cpp
  connectors/CDevCtrlHandle.cpp
  connectors/CLoginDeviceMdl.cpp
)
