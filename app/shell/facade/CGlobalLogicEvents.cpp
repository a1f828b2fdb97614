// The client callback: library events become the facade's signals.

#include "../ShellLog.h"
#include "CGlobalData.h"
#include "CGlobalLogic.h"
#include "CMainIni.h"
#include "FixedText.h"
#include "HandOver.h"
#include "OperationLogEntry.h"
#include "ResultText.h"
#include "SettingsKeys.h"
#include "TalkSessions.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <cstring>

namespace {

// The library passes pointers as intptr_t. This turns one back without copying, so the result
// lasts only as long as the memory behind it.
const char *textAt(intptr_t pointer)
{
    return reinterpret_cast<const char *>(pointer);
}

QString localText(intptr_t pointer)
{
    return pointer ? QString::fromLocal8Bit(textAt(pointer)) : QString();
}

// Latin-1 maps each byte to one character, so no byte sequence is rejected. Like localText it
// makes a copy and turns a null pointer into an empty string.
QString latin1Text(intptr_t pointer)
{
    return pointer ? QString::fromLatin1(textAt(pointer)) : QString();
}

// A copy of a text the library lends for the call, at most maxBytes long.
QByteArray copiedText(intptr_t pointer, size_t maxBytes)
{
    if (!pointer)
        return QByteArray();
    // strnlen stops at maxBytes, so a text without a terminator is read no further than that.
    return QByteArray(textAt(pointer), int(strnlen(textAt(pointer), maxBytes)));
}

QByteArray copiedBytes(intptr_t pointer, long long length)
{
    if (!pointer || length <= 0)
        return QByteArray();
    // A picture never comes near this; a wild length must not take the
    // process down.
    constexpr long long MaxCopy = 64LL * 1024 * 1024;
    // The limit is applied before the narrowing to int: 64 MiB is 67108864 and fits, while a
    // larger 64-bit length might not.
    return QByteArray(textAt(pointer), int(std::min(length, MaxCopy)));
}

// The channel in the top 8 bits, the device id in the lower 24.
long packed(int device, int channel)
{
    // Device 5 on channel 2 gives 33554432 + 5 = 33554437. The device id must stay below 2 to the
    // power of 24, or it would run into the channel's bits.
    return long((unsigned long)(unsigned(channel) << 24) | unsigned(device));
}

// The 32-int value block of a bit-rate answer.
constexpr long long BitRateBlockBytes = 32 * 4;
// File names of the download progress events.
constexpr size_t DownloadNameBytes = 255;

} // namespace

// The library knows only a plain function, so the facade travels as the user pointer. An event
// with a null user is dropped.
void CGlobalLogic::clientCallback(int category, int code, int param1, int param2, int param3, intptr_t data,
                                  intptr_t param4, intptr_t param5, void *user)
{
    if (auto *facade = static_cast<CGlobalLogic *>(user))
        facade->dispatch(category, code, param1, param2, param3, data, param4, param5);
}

// The category picks the dispatcher and the code picks the event within it; what the parameters
// mean depends on both. For one event data is a pointer, for another a plain number. All this runs
// inside the library's callback, so a text lent for the call must be copied or used up before
// returning. Unknown categories and codes are ignored.
void CGlobalLogic::dispatch(int category, int code, int param1, int param2, int param3, intptr_t data, intptr_t param4,
                            intptr_t param5)
{
    switch (category) {
    case 1:
        dispatchDevice(code, param1, param2, param3, data);
        break;
    case 2:
        dispatchRealPlay(code, param1, param2, param3, param5);
        break;
    case 3:
        dispatchMedia(code, param1, param2, param3, data, param4, param5);
        break;
    case 4:
        dispatchConfiguration(code, param1, param2, param3, data, param4, param5);
        break;
    case 7:
        // Code 0 is a store that could not open its database; its text goes
        // to the toast as well, so the user learns why data is missing.
        if ((code == 1 || code == 0) && data)
            showToast(latin1Text(data));
        // Code 2: a prompt of the library (a failed alarm upload). The text
        // lives for the call only; the box waits until the callback returned.
        if (code == 2 && data && m_env.warning) {
            // The bytes are copied and translated now, and the queued call below captures only the
            // finished string. If no translation exists, translate gives back the source text.
            const QByteArray source(reinterpret_cast<const char *>(data));
            const QString text = QCoreApplication::translate("CTcpSocket", source.constData());
            QMetaObject::invokeMethod(
                this, [this, text] { m_env.warning(text); }, Qt::QueuedConnection);
        }
        break;
    case 8:
        dispatchAlarm(code, param1, param2, param3, data);
        break;
    default:
        break;
    }
}

void CGlobalLogic::dispatchDevice(int code, int param1, int param2, int param3, intptr_t data)
{
    switch (code) {
    case 1:
        emitDeviceInfo(param1);
        break;
    case 3:
        // Any positive value is reduced to 1, the value onUpdateDeviceStatus tests for. Zero and
        // negative codes pass unchanged, so a receiver can tell an error from a plain disconnect.
        emit updateDeviceStatus(param1, param3 > 0 ? 1 : param3);
        emitDeviceInfo(param1);
        break;
    case 4:
        emit updateDeviceStatus(param1, 0);
        break;
    case 5:
        // A negative param2 means the talk did not open. In code 6 below, a negative value leaves
        // the talk state as it was.
        if (param2 >= 0)
            onUpdateTalkStatus(param1, 1);
        else
            emit openTalkFail(param1);
        break;
    case 6:
        if (param2 >= 0)
            onUpdateTalkStatus(param1, 0);
        break;
    case 7:
        emit notifyRebootResult(param1, param3);
        break;
    case 10:
        if (data) {
            // The entry is copied out because the library's memory is only lent, and data must
            // point to a whole Halvo_LogInfo.
            Halvo_LogInfo entry;
            std::memcpy(&entry, textAt(data), sizeof entry);
            emit deviceLogInfoSearch(entry, param3);
        }
        break;
    case 11:
        emit emitLoginfoDeviceBtnState(param1, param2, param3);
        break;
    case 12: {
        // Unlike code 10, a search event without data is still reported, with a zeroed record, so
        // receivers also get its param3.
        Halvo_RecordInfo record{};
        if (data)
            std::memcpy(&record, textAt(data), sizeof record);
        emit recordSearched(param1, param2, record, param3);
        break;
    }
    case 13:
    case 14:
        // Both codes write the same kind of entry; the last argument is true for 13 and false for
        // 14.
        writeLog(OperationLogEntry::record(now(), param1, param2, code == 13));
        break;
    case 15:
        emit updateGetAutoGetAddressInfo(param1, param3);
        break;
    case 16:
        emit updateModifyDeviceIPResult(param1, param3);
        emit updateModifyDeviceIPResultOnTableView(param1, param3);
        break;
    case 17:
        emit notifyClearLogResult(param1, param3);
        break;
    default:
        break;
    }
}

// The event brings only an id, so the current record is fetched. If that fails, no update is sent.
void CGlobalLogic::emitDeviceInfo(int device)
{
    Halvo_DeviceInfo record{};
    if (m_env.api.GetDeviceInfo(device, &record) > 0)
        emit updateDeviceInfo(record);
}

int CGlobalLogic::windowShowing(int device, int channel)
{
    // The library is asked window by window from 0 to 447, and the first match wins. Without a
    // match the answer is 0, which is also a real window number, so a caller cannot tell the two
    // apart.
    constexpr int WindowNumbers = 448;
    for (int window = 0; window < WindowNumbers; ++window) {
        // Both start at -1 for each window, so values from the window before cannot match by
        // accident.
        int d = -1, c = -1;
        if (m_env.api.GetWndChannelInfo(window, &d, &c) >= 0 && d == device && c == channel)
            return window;
    }
    return 0;
}

void CGlobalLogic::dispatchRealPlay(int code, int param1, int param2, int param3, intptr_t param5)
{
    switch (code) {
    case 0:
        // A negative param5 replaces the stream by -1; otherwise param3 goes through. Code 1 below
        // sends 2, which onUpdateRealPlayStatus takes as stopped.
        emit updateRealPlayStatus(param1, param2, param5 < 0 ? -1 : param3);
        break;
    case 1:
        emit updateRealPlayStatus(param1, param2, 2);
        break;
    case 3:
        emit closeVideoByDeviceDisConnect(param1, param2, param3, int(param5));
        break;
    case 4:
        emit deviceSubDisconnect(param1, param2);
        break;
    default:
        break;
    }
}

void CGlobalLogic::notePlaybackState(intptr_t param5)
{
    // The state is 0 when nothing is noted, 1 after a note and 2 after a note with param5 zero.
    // The exchange raises only 0 to 1, so a 2 already stored is not lowered by a later note.
    // playbackProgress sets it back to 0.
    int expected = 0;
    m_playbackLogState.compare_exchange_strong(expected, 1);
    if (param5 == 0)
        m_playbackLogState.store(2);
}

void CGlobalLogic::writePlaybackLog(int device, int channel, int state, int kind)
{
    // Not every state yields an entry. Device and channel are remembered only when one is written,
    // because the end of playback is reported without them and playbackProgress has to look them
    // up.
    if (auto entry = OperationLogEntry::playback(now(), device, channel, state, kind)) {
        m_lastPlaybackDevice.store(device);
        m_lastPlaybackChannel.store(channel);
        writeLog(*entry);
    }
}

void CGlobalLogic::writeLoginLog()
{
    writeLog(OperationLogEntry::login(now()));
    // The setter is optional and may be empty. The number of days depends on the user now logged
    // in.
    if (m_env.setLogSavingDays)
        m_env.setLogSavingDays(OperationLogEntry::logSavingDays(loginedUserName()));
}

void CGlobalLogic::dispatchMedia(int code, int param1, int param2, int param3, intptr_t data, intptr_t param4,
                                 intptr_t param5)
{
    switch (code) {
    case 0:
        emit showVideoRsp(param3, packed(param1, param2));
        emit showFishEyeEnable(param3, param1, param2);
        break;
    case 1:
        emit closeVideoRsp(param3);
        emit showFishEyeEnable(param3, param1, param2);
        break;
    case 2: {
        // A capture event without a path is a failed capture.
        if (!data) {
            showToast(tr("Capture Failed!"));
            break;
        }
        const QString path = localText(data);
        // From 0 upwards the picture goes to capturePicture. Below 0 it has no such receiver, and
        // param5 decides between the device configuration and the plate function.
        if (param3 >= 0)
            emit capturePicture(param1, param2, param3, path);
        else if (param5 == 0)
            emit capturePictureByDeviceConfig(param1, param2, param3, path);
        else
            emit capturePictureByPlateFunction(param1, param2, param3, path);
        break;
    }
    case 3:
        // Codes 3 and 4 mirror each other: data set means true for 3 and false for 4.
        emit updateRecordStatus(param1, param2, param3, data != 0);
        break;
    case 4:
        emit updateRecordStatus(param1, param2, param3, data == 0);
        break;
    case 7:
        emit resolutionChanged(param1, param2, param3);
        break;
    case 8:
        emit openPlaybackRsp(param3, packed(param1, param2));
        break;
    case 9:
        emit closePlayBackRsp(param3);
        break;
    case 10:
        // Both names are copied, as the pointers are lent for the call, and each is cut at 255
        // bytes.
        emit updateDownloadFilesPos(param1, param2, param3, copiedText(data, DownloadNameBytes),
                                    copiedText(param4, DownloadNameBytes), long(param5));
        break;
    case 11:
        emit downloadByTimePosChanged(param1, param2, param3, latin1Text(param4), latin1Text(data), long(param5));
        break;
    case 12:
        emit updateDownloadFileState(param1, param2, copiedText(data, 4096), param3);
        break;
    case 13:
        emit downloadByTimeState(param1, param2, latin1Text(data), param3);
        break;
    case 14:
        notePlaybackState(param5);
        break;
    case 15:
        emit playbackStoped(param3 != 0, param1, param2, int(param4));
        emit emitChangedPausedStyle(param3 == 0);
        // The log comes before the note. When it writes an entry, the device and channel are
        // stored before the state leaves 0, so progress arriving on another thread finds them in
        // place.
        writePlaybackLog(param1, param2, param3, int(param5));
        notePlaybackState(param5);
        break;
    case 16:
        emit playbackFastedSpeed(param3);
        emit playbackSlowedSpeed(param3);
        break;
    case 17:
        // The two flags are independent, so one event can reach both pages or neither.
        if (m_touringPage.load())
            emit tourChangeWindowMode(param3);
        if (m_alarmLinkPage.load())
            emit alarmLinkChangeWindowMode(param3);
        break;
    case 18:
        writeLog(OperationLogEntry::ptz(now(), param1, param2));
        break;
    case 19:
        writeLog(OperationLogEntry::sound(now(), param1, param2, param3));
        break;
    case 20:
        writeLog(OperationLogEntry::colour(now(), param1, param2));
        break;
    case 21:
        writeLoginLog();
        break;
    case 22:
        if (data) {
            Halvo_ViewProjectInfo project;
            std::memcpy(&project, textAt(data), sizeof project);
            writeLog(OperationLogEntry::removeView(now(), FixedText::read(project.Name)));
        }
        break;
    case 23:
        emit showVideoPicture(param1, copiedBytes(data, param5), ulong(param5), param2, int(param4), param3);
        break;
    case 24:
        // The event names device and channel but no window, so the window is searched for.
        emit showPlatePicture(param1, param2, windowShowing(param1, param2), localText(data), copiedText(param4, 4096),
                              localText(param5));
        break;
    case 26: {
        const QString file = localText(data);
        // An empty path leaves no file to remove, but the conversion is reported as successful all
        // the same.
        if (!file.isEmpty())
            emit emitRemoveConverFile(file);
        emit emitConverSuccess();
        break;
    }
    case 27:
        emit changeVideoProportion(param3, param2 != 0);
        break;
    default:
        break;
    }
}

void CGlobalLogic::dispatchConfiguration(int code, int param1, int param2, int param3, intptr_t data, intptr_t param4,
                                         intptr_t param5)
{
    switch (code) {
    case 0:
        handover::sent(textAt(data)); // the library's answer in a lent buffer
        // The pointer is passed on without a copy, so receivers read the lent buffer itself.
        emit deviceConfigUpdated(param1, param2, param3, textAt(data), int(param4), int(param5));
        break;
    case 1: {
        const int result = int(data);
        // Type 42 sends its own signal and then the general deviceConfigSaved as well. Type 343
        // replaces the general one, so its result reaches receivers through devAlarmOutResult
        // alone.
        if (param3 == 42)
            emit outputModeConfigChanged(param1, param2);
        if (param3 == 343)
            emit devAlarmOutResult(result);
        else
            emit deviceConfigSaved(param1, param2, param3, result);
        break;
    }
    case 2:
        // The block is 32 * 4 = 128 bytes and must be that long whenever data is set; a null
        // pointer gives an empty array.
        emit getQualifiedRate(param1, param2, int(param5), copiedBytes(data, BitRateBlockBytes));
        break;
    case 3:
        emit deviceConfigGetEncodeBitRateValue(param1, param2, param3, copiedBytes(data, BitRateBlockBytes),
                                               int(param5));
        break;
    case 4:
        emit updateChannelNames(param1, reinterpret_cast<char *>(data), param3);
        break;
    case 5:
        emit updateDecoderStatus(param1, reinterpret_cast<char *>(data), param3);
        break;
    case 6:
        emit updateFishEyeEnable(param1, param5 != 0, param2, param3);
        break;
    case 7:
        emit updateOemDeviceStatusInfo(param1);
        break;
    case 8:
    case 9:
        // Code 8 is the answer to a read and code 9 the answer to a write.
        dispatchByFunction(code == 8, param1, param2, param3, int(param5));
        break;
    case 10:
        if (param2 == 2)
            emit updateDeviceBatchUpgradeProgress(param1, long(param5), param2, param3, int(data), int(param4));
        else
            emit updateDeviceUpgradeProgress(param1, long(param5), param2, param3, int(data), int(param4));
        break;
    default:
        break;
    }
}

void CGlobalLogic::dispatchByFunction(bool read, int param1, int param2, int function, int param5)
{
    using Signal = void (CGlobalLogic::*)(long, int, int, int);
    // A row maps one function number to its signals. A null pointer means that direction has none:
    // 7 has no signal for a write, 11 and 13 none for a read. Function 13 is the one
    // setDecoderSplit sends. A new function needs a row here, or its answers are dropped silently.
    struct Row
    {
        int function;
        Signal get;
        Signal set;
    };
    static const Row rows[] = {
        {0, &CGlobalLogic::updateGetDeviceConfigByFunction_LPRLightControl,
         &CGlobalLogic::updateSetDeviceConfigByFunction_LPRLightControl},
        {3, &CGlobalLogic::updateGetDeviceConfigByFunction_LPRLedSetConfig,
         &CGlobalLogic::updateSetDeviceConfigByFunction_LPRLedSetConfig},
        {4, &CGlobalLogic::updateGetDeviceConfigByFunction_LPRRecognizeMode,
         &CGlobalLogic::updateSetDeviceConfigByFunction_LPRRecognizeMode},
        {5, &CGlobalLogic::updateGetDeviceConfigByFunction_LPRBlackWhiteListMode,
         &CGlobalLogic::updateSetDeviceConfigByFunction_LPRBlackWhiteListMode},
        {6, &CGlobalLogic::updateGetDeviceConfigByFunction_LPRAutoControlGateConfig,
         &CGlobalLogic::updateSetDeviceConfigByFunction_LPRAutoControlGateConfig},
        {7, &CGlobalLogic::updateGetDeviceConfigByFunction_LPRBlackWhiteImportExportConfig, nullptr},
        {8, &CGlobalLogic::updateGetDeviceConfigByFunction_LPRLedShowConfig,
         &CGlobalLogic::updateSetDeviceConfigByFunction_LPRLedShowConfig},
        {10, &CGlobalLogic::updateGetDeviceConfigByFunction_LPREntryExitSetConfig,
         &CGlobalLogic::updateSetDeviceConfigByFunction_LPREntryExitSetConfig},
        {11, nullptr, &CGlobalLogic::updateSetDeviceConfigByFunction_LPROpenGateConfig},
        {12, &CGlobalLogic::updateGetDeviceConfigByFunction_LPRAreaSetConfig,
         &CGlobalLogic::updateSetDeviceConfigByFunction_LPRAreaSetConfig},
        {13, nullptr, &CGlobalLogic::updateSetDeviceConfigByFunction_DecoderSplit},
    };
    for (const Row &row : rows) {
        if (row.function != function)
            continue;
        // A known function without a signal for this direction ends here quietly.
        if (Signal s = read ? row.get : row.set)
            (this->*s)(param1, param2, function, param5);
        return;
    }
}

// The argument param3 holds seconds since 1970 and is read as unsigned, so that a time after
// January 2038 does not turn negative. No channel-specific value is known for the last field of
// the record, which is therefore -1.
void CGlobalLogic::dispatchAlarm(int type, int param1, int param2, int param3, intptr_t data)
{
    // Torvin reports only the alarm types switched on; the schedule program
    // records every alarm.
    const SettingsKeys::AlarmTypeKeys *keys = SettingsKeys::alarmType(type);
    // Outside schedule mode an alarm passes only if its type has keys, those include a take-up
    // key, and the stored setting is on. The tests stop at the first that fails, so neither
    // pointer is followed while null.
    if (!scheduleMode() && (!keys || !keys->takeUp || !CMainIni::value(*keys->takeUp)))
        return;

    // The same record as an operation entry, at the alarm's own time.
    Halvo_LogInfo alarm =
        OperationLogEntry::base(QDateTime::fromSecsSinceEpoch(qint64(unsigned(param3))), type, param1, param2, -1);
    alarm.LogType = 1;
    // For alarms data is a plain number, the state, and not a pointer.
    alarm.AlarmState = int(data);
    emit alarmInfo(alarm);
}

void CGlobalLogic::playbackProgressCallback(int window, int position, int64_t time, void *user)
{
    playbackProgress(window, position, int(time), 0, user);
}

void CGlobalLogic::playbackProgress(int param1, int position, int param3, int, void *user)
{
    auto *facade = static_cast<CGlobalLogic *>(user);
    if (!facade)
        return;
    // The signal goes out before the test below, so receivers also see the final position of -1.
    emit facade->playbackTimePos(param1, position, param3);
    if (position != -1)
        return;
    // Reading and resetting are one atomic step, so an end reported twice writes one entry. State
    // 0 means no playback was noted since the last end.
    const int state = facade->m_playbackLogState.exchange(0);
    if (state == 0)
        return;
    // Progress brings no device, so the last logged one is used. State 2 gives kind 0 and state 1
    // gives kind 1.
    facade->writePlaybackLog(facade->m_lastPlaybackDevice.load(), facade->m_lastPlaybackChannel.load(), 1,
                             state == 2 ? 0 : 1);
}

void CGlobalLogic::onDevSubDisconnect(long device, long channel)
{
    // The preview is restarted in the same window with the same stream, and only while the channel
    // still counts as playing. Otherwise nothing is reopened.
    PreviewWindowInfo info;
    if (!CGlobalData::Instance()->findPlayingChannel(uint32_t(device), int(channel), info))
        return;
    startPreview(int(device), int(channel), info.windowIndex, info.stream);
    qCDebug(lcShell) << "start real play window no = " << info.windowIndex;
}

void CGlobalLogic::onUpdateDeviceStatus(long device, int status)
{
    // Only 1 counts as connected; 0 and error codes are announced as disconnected. The general
    // signal at the end follows in both cases and carries the exact status.
    if (status == 1) {
        emit deviceConnected(device);
        if (!scheduleMode())
            reopenDeviceWindows(int(device));
    } else
        emit deviceDisconected(device);
    emit updateDeviceDisconnectStatus(device, status);
}

void CGlobalLogic::onUpdateRealPlayStatus(long device, int channel, int stream)
{
    // The values 0 and 1 are streams that started and 2 means stopped. Any other value, such as
    // the -1 from dispatchRealPlay, sends neither signal but can still produce a log entry.
    if (stream == 0 || stream == 1)
        emit realPlayStarted(device, channel, stream);
    else if (stream == 2)
        emit realPlayStoped(device, channel);
    if (auto entry = OperationLogEntry::preview(now(), int(device), channel, stream))
        writeLog(*entry);
}

void CGlobalLogic::onCloseVideoByDeviceDisConnect(long device, int channel, int window, int stream)
{
    // The window is stopped in either mode. Outside schedule mode its device, channel and stream
    // are then recorded as lost, so the view can be found again later.
    stopPreviewByWnd(window);
    if (scheduleMode())
        return;
    LostWindowInfo lost;
    lost.deviceId = uint32_t(device);
    lost.channel = channel;
    lost.windowIndex = window;
    lost.stream = stream;
    CGlobalData::Instance()->addLostWindow(lost);
}

void CGlobalLogic::onUpdateTalkStatus(long device, int status)
{
    // A stop is logged only if TalkSessions::stopped confirms it; otherwise the method returns
    // before the entry is built.
    if (status == 1)
        TalkSessions::started(this, device);
    else if (status == 0 && !TalkSessions::stopped(this, device))
        return;
    if (auto entry = OperationLogEntry::talk(now(), int(device), status))
        writeLog(*entry);
}

void CGlobalLogic::onOpenTalkFail(long device)
{
    CGlobalData *data = CGlobalData::Instance();
    // For a device that is not in the data nothing changes, and no toast is shown.
    DeviceItemInfo *item = data->getDeviceItem(int(device));
    if (!item)
        return;
    item->talking = false;
    // The value -1 stands for no talking device.
    data->setTalkDevice(-1);
    showToast(tr("Open Talk Failed"));
}

// A failure shows the text, a comma and the reason for the code. The texts reach tr as variables,
// so they must be in the translation catalogue already, or they appear untranslated.
void CGlobalLogic::showResultToast(int result, const char *success, const char *failure, bool successAtOne)
{
    const bool ok = successAtOne ? result >= 1 : result > 0;
    if (ok)
        showToast(tr(success));
    else
        showToast(tr(failure) + QLatin1Char(',') + ResultText::general(result));
}

void CGlobalLogic::onNotifyRebootResult(long, int result)
{
    showResultToast(result, "Reboot device success", "Reboot error", false);
}

void CGlobalLogic::onNotifyClearLogResult(long, int result)
{
    showResultToast(result, "Clear device log success", "Clear device log error", false);
}

void CGlobalLogic::onDevAlarmOutResult(int result)
{
    showResultToast(result, "Manual alarm success", "Manual alarm failed", true);
}

// The timer's lambda keeps its own copy of the path. With the facade as context, the removal is
// dropped if the facade is destroyed within the two seconds.
void CGlobalLogic::onRemoveConverFile(QString path)
{
    // The converter may still hold the source for a moment; wait without
    // blocking the GUI thread.
    QTimer::singleShot(2000, this, [path] { QFile::remove(path); });
}
