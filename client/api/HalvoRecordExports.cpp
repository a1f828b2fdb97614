/*
 * Passes manual and alarm recording requests to the monitor handle, and reads or changes the two
 * recording folders in the data center. The alarm calls and the stop of all recordings return 1
 * once the request is handed over, which says nothing about its outcome. Asking whether a window
 * records goes from the window to its device and channel, and with those to the logic module.
 */
#include "HalvoClient.h"

#include "CDataCenter.h"
#include "CLogicMdl.h"
#include "CMessageCenter.h"
#include "FixedText.h"
#include "PlayWindow.h"
#include "media/CMonitorHandle.h"

#include <cstring>

namespace {

// The buffer serves both directions and must hold HALVO_RECORD_PATH_SIZE bytes: a nonzero set
// reads the new folder from it, zero writes the current one into it.
int FolderExport(char *buffer, uint8_t set, QString (CDataCenter::*get)() const,
                 void (CDataCenter::*store)(const QString &))
{
    if (!buffer)
        return 0;
    CDataCenter *dc = CDataCenter::Instance();
    if (set) {
        const QString text = FixedText::read(buffer, HALVO_RECORD_PATH_SIZE);
        // An empty text is refused, so the stored folder stays as it was.
        if (text.isEmpty())
            return 0;
        (dc->*store)(text);
        return 1;
    }
    FixedText::write(buffer, HALVO_RECORD_PATH_SIZE, (dc->*get)());
    return 1;
}

} // namespace

extern "C" {

HALVO_API int Halvo_Client_StartManualRecord(int window, int, const char *folder)
{
    return CMonitorHandle::Instance()->StartManualRecord(window, folder ? QString::fromUtf8(folder) : QString());
}

HALVO_API int Halvo_Client_StopManualRecord(int window)
{
    return CMonitorHandle::Instance()->StopManualRecord(window);
}

HALVO_API int Halvo_Client_isRecording(int window)
{
    // Existing() rather than Instance(), so that asking does not create the message center;
    // without one the answer is 0.
    CMessageCenter *center = CMessageCenter::Existing();
    PlayWindow *w =
        center && window >= 0 && window < CMessageCenter::kLiveWindows ? center->GetPlayWindow(window) : nullptr;
    CLogicMdl *router = center ? center->ExistingLogicMdl() : nullptr;
    if (!w || !router)
        return 0;
    // The answer is per device and channel: two windows that show the same channel get the same
    // result.
    return router->IsRecording(w->GetDeviceId(), w->GetChannel()) ? 1 : 0;
}

HALVO_API int Halvo_Client_StopAllRecord(void)
{
    CMonitorHandle::Instance()->StopAllRecord();
    return 1;
}

HALVO_API int Halvo_Client_RecordPath(char *buffer, uint8_t set)
{
    return FolderExport(buffer, set, &CDataCenter::RecordPath, &CDataCenter::SetRecordPath);
}

HALVO_API int Halvo_Client_AlarmRecordPath(char *buffer, uint8_t set)
{
    return FolderExport(buffer, set, &CDataCenter::AlarmRecordPath, &CDataCenter::SetAlarmRecordPath);
}

HALVO_API int Halvo_Client_StartDevAlarmRecord(int deviceId, int channel, int alarmType, int64_t start, int64_t end,
                                               int window)
{
    CMonitorHandle::Instance()->StartDevAlarmRecord(deviceId, channel, alarmType, start, end, window);
    return 1;
}

HALVO_API int Halvo_Client_StopDevAlarmRecord(int deviceId, int channel, int alarmType, int window)
{
    CMonitorHandle::Instance()->StopDevAlarmRecord(deviceId, channel, alarmType, window);
    return 1;
}

HALVO_API int Halvo_Client_StartAlarmRecord(int deviceId, int channel, int kind, int64_t a, int64_t b)
{
    CMonitorHandle::Instance()->StartAlarmRecord(deviceId, channel, kind, a, b);
    return 1;
}

HALVO_API int Halvo_Client_StopAlarmRecord(int deviceId, int channel, int kind, int64_t a, int64_t b)
{
    CMonitorHandle::Instance()->StopAlarmRecord(deviceId, channel, kind, a, b);
    return 1;
}

} // extern "C"
