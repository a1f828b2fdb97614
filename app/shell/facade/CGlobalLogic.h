#pragma once

#include "FacadeMetaTypes.h"
#include "HalvoApi.h"
#include "IAlarmSound.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <array>
#include <atomic>
#include <functional>
#include <memory>

// What the facade needs besides the library: where operation-log entries and
// the log keeping time go, how a toast is shown, how alarm sounds are made,
// the clock, and the item models' channel state. Tests replace any of them.
struct FacadeEnvironment
{
    HalvoApi api;
    std::function<void(const Halvo_LogInfo &)> addLog;
    std::function<void(int days)> setLogSavingDays;
    std::function<void(const QString &)> toast; // any thread
    AlarmSoundFactory soundFactory;
    std::function<QDateTime()> now;
    // Whether a device channel is online in the device tree's models.
    std::function<int(long device, int channel)> isChannelOnline;

    // The real library, the log database, the toast and the audio output.
    static FacadeEnvironment standard();
};

// The one object through which Torvin calls HalvoClient and receives its
// events as Qt signals. A singleton without parent that lives on the GUI
// thread; wrappers are called there. The client callback may run on any
// library thread: it copies what the library lends for the call only and
// emits signals, which reach receivers on the GUI thread through queued
// connections.
class CGlobalLogic : public QObject
{
    Q_OBJECT

public:
    static constexpr int AlarmTypeSlots = 11;
    static constexpr int AlarmOutBufferSize = 528;

    static CGlobalLogic *Instance();
    static void UnInstance();
    // The environment of the next instance (tests; the program keeps the
    // standard one).
    static void setEnvironment(const FacadeEnvironment &environment);
    static void resetEnvironment();

    explicit CGlobalLogic(const FacadeEnvironment &environment);
    ~CGlobalLogic() override;

    // The library's client callback; user is the facade.
    static void clientCallback(int category, int code, int param1, int param2, int param3, intptr_t data,
                               intptr_t param4, intptr_t param5, void *user);
    // The progress callback of playbacks and downloads; position -1 is the
    // end of the stream.
    static void playbackProgress(int param1, int position, int param3, int unused, void *user);

    // Pages that receive window-mode changes (event 3,17). Any thread reads.
    void setTouringPage(QObject *page) { m_touringPage.store(page); }
    QObject *touringPage() const { return m_touringPage.load(); }
    void setAlarmLinkPage(QObject *page) { m_alarmLinkPage.store(page); }

    // Lifecycle
    int registerAllCallback(int kind, void *callback, void *user, int index);

    // Facade requests without a library call.
    void closeAllVideo(int value);
    int setAiFaceInfo(int a, Halvo_AIFaceInfo_CV_Face *face, unsigned char *picture, int d, int e);

    // Utilities of the network and password pages.
    static int parseIpv6(const char *text, unsigned char out[16]);
    static int ipv6ToHex(char out[33], const char *text);
    static int getPrefixLength(const char *hexA, const char *hexB);
    static int checkPasswordChars(const QString &text, int charClass);

    const HalvoApi &api() const { return m_env.api; }

signals:
    void searchDeviceStarted();
    void searchedOneDevice(Halvo_LanDeviceInfo info, int value);
    void searchDeviceEnded();
    void clearAddedDevice();
    void groupAdded(Halvo_DeviceGroupInfo group);
    void deviceAdded(Halvo_DeviceInfo device);
    void deviceRemoved(Halvo_DeviceInfo device);
    void updateDeviceInfo(Halvo_DeviceInfo device);
    void updateDeviceStatus(long device, int status);
    void playbackTimePos(long param1, long position, long param3);
    void playbackStateChanged();
    void playSound(QString file);
    void maximazeWindow(int window);
    void showFullScreenSig(bool on);
    void resolutionChanged(int window, int width, int height);
    void updateRealPlayStatus(long device, int channel, int stream);
    void closeVideoByDeviceDisConnect(long device, int channel, int window, int stream);
    void deviceSubDisconnect(long device, long channel);
    void deviceConnected(long device);
    void deviceDisconected(long device);
    void realPlayStarted(long device, int channel, int stream);
    void realPlayStoped(long device, int channel);
    void showVideoRsp(int window, long packed);
    void closeVideoRsp(int window);
    void closeAllVideoByClose(int value);
    void recordSearched(long device, long channel, Halvo_RecordInfo record, int value);
    void playbackStoped(bool stopped, long device = 0, int channel = 0, int window = 0);
    void emitConverSuccess();
    void emitRemoveConverFile(QString path);
    void emitChangedNextFramedStyle(bool on);
    void emitChangedPreFramedStyle(bool on);
    void emitChangedFastedStyle(bool on);
    void emitChangedSlowedStyle(bool on);
    void emitChangedPausedStyle(bool on);
    void emitChangedStopedStyle(bool on);
    void updateGetAutoGetAddressInfo(long device, int result);
    void updateModifyDeviceIPResult(long device, int result);
    void updateModifyDeviceIPResultOnTableView(long device, int result);
    void playbackSlowedSpeed(int speed);
    void playbackFastedSpeed(int speed);
    void capturePicture(long device, int channel, int window, QString path);
    void capturePictureByDeviceConfig(long device, int channel, int window, QString path);
    void capturePictureByPlateFunction(long device, int channel, int window, QString path);
    void alarmMessage(long device, int channel, int type, bool on, QDateTime time);
    void deviceLogInfoSearch(Halvo_LogInfo entry, int count);
    void userAdded(Halvo_UserInfo user);
    void projectRemoved(int index);
    void openPlaybackRsp(int window, long packed);
    void closePlayBackRsp(int window);
    // The buffer is the requester's own configuration buffer.
    void deviceConfigUpdated(long device, int channel, int type, const char *buffer, int value4, int value5);
    void deviceConfigSaved(long device, int channel, int type, int result);
    void devAlarmOutResult(int result);
    void outputModeConfigChanged(long device, int channel);
    void alarmInfo(Halvo_LogInfo alarm);
    // The library's value block, copied.
    void getQualifiedRate(long device, int channel, int stream, QByteArray values);
    void deviceConfigGetEncodeBitRateValue(long device, int channel, int stream, QByteArray values, int preset);
    void viewProjectAdded(int index, QString name);
    void clearViewProjects();
    void emitLoginfoDeviceBtnState(long device, int value2, int value3);
    void notifyRebootResult(long device, int result);
    void notifyClearLogResult(long device, int result);
    void tourChangeWindowMode(int count);
    void alarmLinkChangeWindowMode(int count);
    void groupRemoved(long group);
    void changeVideoProportion(int window, bool proportion);
    void updateRecordStatus(long device, int channel, int window, bool recording);
    // File names copied, at most 255 bytes each.
    void updateDownloadFilesPos(long handle, int position, int device, QByteArray fileName, QByteArray secondName,
                                long value);
    void downloadByTimePosChanged(long handle, int position, int device, QString secondName, QString fileName,
                                  long value);
    void updateDownloadFileState(long device, int channel, QByteArray fileName, int state);
    void downloadByTimeState(long device, int channel, QString fileName, int state);
    // The buffers are the requester's own.
    void updateChannelNames(long device, char *names, int result);
    void updateDecoderStatus(long device, char *status, int result);
    void updateFishEyeEnable(long device, bool enabled, int value2, int value3);
    void updateOemDeviceStatusInfo(long device);
    void updateGetDeviceConfigByFunction_LPRLightControl(long device, int channel, int function, int value);
    void updateSetDeviceConfigByFunction_LPRLightControl(long device, int channel, int function, int value);
    void updateGetDeviceConfigByFunction_LPRLedSetConfig(long device, int channel, int function, int value);
    void updateSetDeviceConfigByFunction_LPRLedSetConfig(long device, int channel, int function, int value);
    void updateGetDeviceConfigByFunction_LPRRecognizeMode(long device, int channel, int function, int value);
    void updateSetDeviceConfigByFunction_LPRRecognizeMode(long device, int channel, int function, int value);
    void updateGetDeviceConfigByFunction_LPRBlackWhiteListMode(long device, int channel, int function, int value);
    void updateSetDeviceConfigByFunction_LPRBlackWhiteListMode(long device, int channel, int function, int value);
    void updateGetDeviceConfigByFunction_LPRAutoControlGateConfig(long device, int channel, int function, int value);
    void updateSetDeviceConfigByFunction_LPRAutoControlGateConfig(long device, int channel, int function, int value);
    void updateGetDeviceConfigByFunction_LPREntryExitSetConfig(long device, int channel, int function, int value);
    void updateSetDeviceConfigByFunction_LPREntryExitSetConfig(long device, int channel, int function, int value);
    void updateGetDeviceConfigByFunction_LPRLedShowConfig(long device, int channel, int function, int value);
    void updateSetDeviceConfigByFunction_LPRLedShowConfig(long device, int channel, int function, int value);
    void updateSetDeviceConfigByFunction_LPROpenGateConfig(long device, int channel, int function, int value);
    void updateGetDeviceConfigByFunction_LPRAreaSetConfig(long device, int channel, int function, int value);
    void updateSetDeviceConfigByFunction_LPRAreaSetConfig(long device, int channel, int function, int value);
    void updateGetDeviceConfigByFunction_LPRBlackWhiteImportExportConfig(long device, int channel, int function,
                                                                         int value);
    void config(long device);
    void updateDeviceUpgradeProgress(long device, long handle, int type, int percent, int state, int error);
    void updateDeviceBatchUpgradeProgress(long device, long handle, int type, int percent, int state, int error);
    void updateDeviceDisconnectStatus(long device, int status);
    void showFishEyeEnable(int window, long device, int channel);
    // The picture bytes, copied.
    void showVideoPicture(int device, QByteArray picture, ulong length, int value2, int value4, int value3);
    void showPlatePicture(long device, int channel, int window, QString text, QByteArray picture, QString text2);
    void openTalkFail(long device);
    void emitSetAiFaceInfo(int a, Halvo_AIFaceInfo_CV_Face *face, unsigned char *picture, int d, int e);

public slots:
    void onDevSubDisconnect(long device, long channel);
    void onUpdateDeviceStatus(long device, int status);
    void onUpdateRealPlayStatus(long device, int channel, int stream);
    void onCloseVideoByDeviceDisConnect(long device, int channel, int window, int stream);
    void onAlarmInfo(Halvo_LogInfo alarm);
    void onAlarmCapture(Halvo_LogInfo alarm);
    void onNotifyRebootResult(long device, int result);
    void onNotifyClearLogResult(long device, int result);
    void onUpdateTalkStatus(long device, int status);
    void onOpenTalkFail(long device);
    void onDevAlarmOutResult(int result);
    void onRemoveConverFile(QString path);

private:
    void dispatch(int category, int code, int param1, int param2, int param3, intptr_t data, intptr_t param4,
                  intptr_t param5);
    void dispatchDevice(int code, int param1, int param2, int param3, intptr_t data);
    void dispatchRealPlay(int code, int param1, int param2, int param3, intptr_t param5);
    void dispatchMedia(int code, int param1, int param2, int param3, intptr_t data, intptr_t param4, intptr_t param5);
    void dispatchConfiguration(int code, int param1, int param2, int param3, intptr_t data, intptr_t param4,
                               intptr_t param5);
    void dispatchAlarm(int type, int param1, int param2, int param3, intptr_t data);
    void dispatchByFunction(bool read, int param1, int param2, int function, int param5);

    void writeLog(const Halvo_LogInfo &entry);
    void writePlaybackLog(int device, int channel, int state, int kind);
    void notePlaybackState(intptr_t param5);
    void writeLoginLog();
    void showToast(const QString &text);
    void showResultToast(int result, const char *success, const char *failure, bool successAtOne);
    QDateTime now() const;

    FacadeEnvironment m_env;
    std::atomic<QObject *> m_touringPage{nullptr};
    std::atomic<QObject *> m_alarmLinkPage{nullptr};
    std::atomic<int> m_lastPlaybackDevice{0};
    std::atomic<int> m_lastPlaybackChannel{0};
    std::atomic<int> m_playbackLogState{0}; // 0 none, 1 device playback, 2 local file
    std::array<std::unique_ptr<IAlarmSound>, AlarmTypeSlots> m_sounds;
    std::unique_ptr<std::array<char, AlarmOutBufferSize>> m_alarmOutBuffer;
};
