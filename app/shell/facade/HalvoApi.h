/*
 * Turns one list of export names into a table of function pointers through which the library is
 * called. HALVO_FACADE_EXPORTS applies the macro it is given to each name, and the struct below
 * uses it to declare its members, while library() uses the same list to fill them, so the two
 * cannot drift apart. A name is pasted after Halvo_Client_ and must match the export letter for
 * letter, odd spellings and lower-case initials included. Every line of the list but the last ends
 * in a backslash, without which the macro would stop early.
 */
#pragma once

#include "HalvoClient.h"

// The library's exports that the facade calls, one line each. The facade
// calls the library only through a HalvoApi table, so tests can put a
// scripted library in its place; a new export needs one line here.
#define HALVO_FACADE_EXPORTS(X)                                                                                        \
    X(Init)                                                                                                            \
    X(UnInit)                                                                                                          \
    X(RegisterAllCallback)                                                                                             \
    X(GetGroupList)                                                                                                    \
    X(AddGroup)                                                                                                        \
    X(EditGroup)                                                                                                       \
    X(RemoveGroup)                                                                                                     \
    X(RemoveGroupByName)                                                                                               \
    X(GetGroupInfo)                                                                                                    \
    X(GetLocalDeviceList)                                                                                              \
    X(GetCloudDeviceList)                                                                                              \
    X(GetDeviceInfo)                                                                                                   \
    X(GetDeviceByID)                                                                                                   \
    X(GetDeviceByCloudID)                                                                                              \
    X(GetFirstDevice)                                                                                                  \
    X(GetNextDevice)                                                                                                   \
    X(ExportDevicesDB)                                                                                                 \
    X(ImportDevicesDB)                                                                                                 \
    X(RemoveDeviceByID)                                                                                                \
    X(RemoveAllDevice)                                                                                                 \
    X(DevGetConfig)                                                                                                    \
    X(DevSetConfig)                                                                                                    \
    X(AddDeviceByIP)                                                                                                   \
    X(AddDeviceByID)                                                                                                   \
    X(AddDeviceByUUID)                                                                                                 \
    X(EditDevice)                                                                                                      \
    X(EditDeviceByID)                                                                                                  \
    X(RemoveDevice)                                                                                                    \
    X(DeviceLoginOrLogout)                                                                                             \
    X(SearchDevice)                                                                                                    \
    X(GetLanDeviceInfo)                                                                                                \
    X(GetAutoGetAddress)                                                                                               \
    X(ModifyDeviceIP)                                                                                                  \
    X(ModifyIPWithoutLogin)                                                                                            \
    X(EnableAutoModDeviceIP)                                                                                           \
    X(SetAutoModifyIP)                                                                                                 \
    X(TestIP)                                                                                                          \
    X(GetFirstUser)                                                                                                    \
    X(GetNextUser)                                                                                                     \
    X(AddUser)                                                                                                         \
    X(RemoveUser)                                                                                                      \
    X(EditUser)                                                                                                        \
    X(CheckUserExist)                                                                                                  \
    X(GetUserPower)                                                                                                    \
    X(AddDeviceToUser)                                                                                                 \
    X(RemoveDeviceFromUser)                                                                                            \
    X(GetLoginedUser)                                                                                                  \
    X(UserLogin)                                                                                                       \
    X(GetVendorCap)                                                                                                    \
    X(GetPlatformCap)                                                                                                  \
    X(CheckAppUpdate)                                                                                                  \
    X(CreatePlayWindow)                                                                                                \
    X(StartPreview)                                                                                                    \
    X(StopPreviewByWnd)                                                                                                \
    X(StopPreview)                                                                                                     \
    X(StartPreviewAll)                                                                                                 \
    X(IsWindowPlaying)                                                                                                 \
    X(GetWndChannelInfo)                                                                                               \
    X(GetPlayStatus)                                                                                                   \
    X(DisplayRegion)                                                                                                   \
    X(GetVideoSize)                                                                                                    \
    X(SetPlayRenderStatus)                                                                                             \
    X(SetFluencylevel)                                                                                                 \
    X(IsSupportOpenGL)                                                                                                 \
    X(AlarmDraw)                                                                                                       \
    X(SendPTZCommand)                                                                                                  \
    X(SendPTZCtrl)                                                                                                     \
    X(CaptureByWnd)                                                                                                    \
    X(CaptureByChannel)                                                                                                \
    X(SetCapturePath)                                                                                                  \
    X(GetCapturePath)                                                                                                  \
    X(SaveCaptureInfo)                                                                                                 \
    X(QueryCaptureInfo)                                                                                                \
    X(OpenSound)                                                                                                       \
    X(CloseSound)                                                                                                      \
    X(isSounding)                                                                                                      \
    X(GetColorInfo)                                                                                                    \
    X(SetColorInfo)                                                                                                    \
    X(StartTour)                                                                                                       \
    X(StopTour)                                                                                                        \
    X(IsTouring)                                                                                                       \
    X(StartAlarmLink)                                                                                                  \
    X(StopAlarmLink)                                                                                                   \
    X(IsAlarmLinking)                                                                                                  \
    X(GetTourProjectsCount)                                                                                            \
    X(GetFirstTourProject)                                                                                             \
    X(GetNextTourProject)                                                                                              \
    X(GetTourProject)                                                                                                  \
    X(AppendTourProject)                                                                                               \
    X(EditTourProject)                                                                                                 \
    X(RemoveTourProject)                                                                                               \
    X(CreateViewProject)                                                                                               \
    X(GetViewProject)                                                                                                  \
    X(GetDeviceConfig)                                                                                                 \
    X(SetDeviceConfig)                                                                                                 \
    X(RebootDevice)                                                                                                    \
    X(SycDeviceTime)                                                                                                   \
    X(StartTalk)                                                                                                       \
    X(StopTalk)                                                                                                        \
    X(GetOemDeviceStatusInfo)                                                                                          \
    X(GetDeviceStatusBlock)                                                                                            \
    X(GetDeviceAlarmSettingConfig)                                                                                     \
    X(SetDeviceAlarmSettingConfig)                                                                                     \
    X(GetAlarmSettings)                                                                                                \
    X(SetAlarmSettings)                                                                                                \
    X(UploadAlarm)                                                                                                     \
    X(SetRecordSettings)                                                                                               \
    X(GetRecordSettings)                                                                                               \
    X(SetSelvane)                                                                                                      \
    X(GetSelvane)                                                                                                      \
    X(AddSelvaneDevice)                                                                                                \
    X(GetAllSelvaneDevices)                                                                                            \
    X(AddSelvaneTime)                                                                                                  \
    X(RemoveSelvaneTime)                                                                                               \
    X(GetSelvaneTimeByIDandChannel)                                                                                    \
    X(StartManualRecord)                                                                                               \
    X(StopManualRecord)                                                                                                \
    X(isRecording)                                                                                                     \
    X(StopAllRecord)                                                                                                   \
    X(RecordPath)                                                                                                      \
    X(AlarmRecordPath)                                                                                                 \
    X(StartDevAlarmRecord)                                                                                             \
    X(StopDevAlarmRecord)                                                                                              \
    X(StartAlarmRecord)                                                                                                \
    X(StopAlarmRecord)                                                                                                 \
    X(QueryDeviceRecord)                                                                                               \
    X(QureyLocalRecordByChannel)                                                                                       \
    X(GetLocalRecordPath)                                                                                              \
    X(PlaybackByFile)                                                                                                  \
    X(StopPlayback)                                                                                                    \
    X(StopAllPlayback)                                                                                                 \
    X(PasuePlayback)                                                                                                   \
    X(FastPlayback)                                                                                                    \
    X(SlowPlayback)                                                                                                    \
    X(SeekPlayback)                                                                                                    \
    X(PlaybackNextFrame)                                                                                               \
    X(PlaybackPreFrame)                                                                                                \
    X(GetPlaySpeed)                                                                                                    \
    X(GetPlaybackStatus)                                                                                               \
    X(StartDownloadRecordFile)                                                                                         \
    X(DownloadByTime)                                                                                                  \
    X(StopDownloadRecordFile)                                                                                          \
    X(StopDownloadRecordByTime)                                                                                        \
    X(SetDownloadPath)                                                                                                 \
    X(GetDownloadPath)                                                                                                 \
    X(ChangedRecordFormatFromH264ToAVI)                                                                                \
    X(SearchWifiDevices)                                                                                               \
    X(GetChannelName)                                                                                                  \
    X(GetDecoderStatus)                                                                                                \
    X(GetDeviceEncodeConfigBitRateValue)                                                                               \
    X(GetDeviceEncodeConfigBitRateValueByFrameChanged)                                                                 \
    X(GetDeviceConfigByFunction)                                                                                       \
    X(SetDeviceConfigByFunction)                                                                                       \
    X(SetFishEyeMode)                                                                                                  \
    X(GetDeviceConfig_V2)                                                                                              \
    X(SetDeviceConfig_V2)                                                                                              \
    X(QueryDeviceLogInfo)                                                                                              \
    X(ClearDevLog)                                                                                                     \
    X(StartDeviceUpgrade)                                                                                              \
    X(StartDeviceBatchUpgrade)

// One pointer per export, named after the export without its prefix and
// typed from the export's own declaration, so a changed signature fails to
// compile here rather than at run time.
struct HalvoApi
{
// For Init this expands to decltype(&::Halvo_Client_Init) Init = nullptr; so the member takes the
// export's exact pointer type, parameters and return type included. The operand of decltype is not
// evaluated, so declaring the table needs only the header's declarations; the exports themselves
// are needed at link time where their addresses are taken, as in library(). A name with no
// matching declaration in HalvoClient.h does not compile.
#define HALVO_FACADE_API_MEMBER(name) decltype(&::Halvo_Client_##name) name = nullptr;
    // Each member starts out null, so a default-constructed table can be filled piece by piece,
    // but calling a member that was never set is undefined behaviour. Code that builds its own
    // table must set every pointer that the code under it will call. Members are declared in list
    // order, so an initializer by position would depend on that order, while assignment by name
    // does not. Copying the struct copies plain pointers, and later changes to one copy do not
    // show in another.
    HALVO_FACADE_EXPORTS(HALVO_FACADE_API_MEMBER)
#undef HALVO_FACADE_API_MEMBER

    // The table of the real exports of HalvoClient.
    static HalvoApi library();
};
