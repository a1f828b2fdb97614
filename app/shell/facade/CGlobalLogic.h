#pragma once

#include "CLentBuffers.h"
#include "FacadeMetaTypes.h"
#include "HalvoApi.h"
#include "IAlarmSound.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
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
    // The skinned warning box titled "Prompt" with "Yes" and "No" over the
    // active window; GUI thread only.
    std::function<void(const QString &text)> warning;
    // The client type the library is started as: Selvane runs the same
    // facade as HalvoClientType_Selvane.
    int clientType = HalvoClientType_Torvin;

    // The real library, the log database, the toast and the audio output.
    static FacadeEnvironment standard();
    // Selvane's: the real library as client type 1, no sounds and no log
    // database.
    static FacadeEnvironment scheduleProgram();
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
    // The same in the library's progress-callback form.
    static void playbackProgressCallback(int window, int position, int64_t time, void *user);

    // Pages that receive window-mode changes (event 3,17). Any thread reads.
    void setTouringPage(QObject *page) { m_touringPage.store(page); }
    QObject *touringPage() const { return m_touringPage.load(); }
    void setAlarmLinkPage(QObject *page) { m_alarmLinkPage.store(page); }

    // Lifecycle
    int registerAllCallback(int kind, void *callback, void *user, int index);

    // Capabilities, users and login. Texts go to the library as local 8-bit.
    int getVendorCap();
    int getPlatformCap();
    int userLogin(const QString &user, const QString &password, int accountType, const char *server);
    int checkUserExist(const QString &name);
    int getLoginedUser(Halvo_UserInfo *out);
    int loadUsers();
    int addUser(const QString &name, const QString &password, int rights);
    int editUser(const QString &oldName, const QString &newName, const QString &password, int rights);
    int getUserPower(int right);
    bool removeUser(const QString &name);
    int addDeviceToUser(const QString &name, int device);
    int removeDeviceFromUser(const QString &name, int device);
    bool checkAppUpdate(Halvo_UpdateInfo *info);

    // Groups and devices.
    // Blocks for the library's search, then reports on the calling thread:
    // searchDeviceStarted, searchedOneDevice (record, ipv6) per device found,
    // searchDeviceEnded. ipv6 1 asks only the maker's devices.
    void searchDevice(int timeoutMs, bool showAdded, int ipv6);
    int getLanDeviceInfo(const QString &key, Halvo_LanDeviceInfo *out);
    int loadLocalDevices();
    int getGroupList(Halvo_DeviceGroupInfo *groups, int *count);
    int getGroupInfo(int group, Halvo_DeviceGroupInfo *out);
    int addGroup(const QString &name);
    int editGroup(int a, int b);
    int removeGroup(int group);
    int removeGroupByName(const QString &name);
    int getLocalDeviceList(int group, Halvo_DeviceInfo *devices, int *count);
    int getCloudDeviceList(int a, int b);
    int getDeviceInfo(int device, Halvo_DeviceInfo *out);
    int getDeviceByID(const QString &id, Halvo_DeviceInfo *out);
    int getDeviceByCloudID(const QString &cloudId, Halvo_DeviceInfo *out);
    int getFirstDevice(Halvo_DeviceInfo *out, int value);
    int getNextDevice(Halvo_DeviceInfo *out, int value);
    // Login type 0, 5 or -1 by address, 4 by UUID, any other by cloud serial;
    // a, b, c, d are handed to the library (vendor, channels, device type,
    // check for an address; vendor for the others).
    int addDevice(int group, int loginType, const QString &address, int port, const QString &idText,
                  const QString &user, const QString &password, const QString &name, int a, int b, int c, int d);
    int editDevice(int device, const Halvo_DeviceInfo *record);
    int editDeviceByID(const QString &id, const QString &user, const QString &password, const QString &name, int value);
    int removeDevice(int device);
    int removeDeviceByID(const QString &id);
    int removeAllDevice();
    int exportDevicesDB(const QString &path);
    int importDevicesDB(const QString &path);
    int devGetConfig(int position, int command, void *buffer, int size);
    int devSetConfig(int position, int command, void *buffer, int size);
    bool deviceLogin(int device);
    bool deviceLogout(int device);
    int enableAutoModDeviceIP(bool enable);
    int setAutoModifyIP(bool enable);
    int getAutoGetAddress(int device, Halvo_AddressChange *change);
    int modifyDeviceIP(int device, Halvo_AddressChange *change);
    // Synchronous: the library waits for the device (up to 7 s). Above 0 on
    // success, 0 or less when the search results hold no entry for the key.
    int modifyIPWithoutLogin(const QString &key, const QString &address, int port, const QString &mask,
                             const QString &gateway, const QString &userName, const QString &password);
    int testIP(int value);
    void writeDeviceLog(int device);

    // Record search, playback and downloads.
    int queryDeviceRecord(int device, int channel, int64_t begin, int64_t end, int recordType, int serial);
    int queryLocalRecord(int device, int channel, int64_t begin, int64_t end, int recordType, Halvo_RecordInfo *records,
                         int *count);
    int playbackByFile(int window, const Halvo_RecordInfo *records, int count, Halvo_PlaybackProgressCallback progress,
                       void *user);
    // The playback page's form: the records one after another from start (a
    // null or invalid start: from the first record's beginning), reported
    // through playbackTimePos; -1 for an empty list.
    int playbackByFile(int window, const QList<Halvo_RecordInfo> &records, const QDateTime &start);
    // The path of the local recording a record's file name names; the name
    // itself when the library resolves none.
    QString localRecordPath(const QString &fileName);
    // The channel's local recordings, each emitted as recordSearched (result
    // 0) before the call returns, or one recordSearched with -1 for none.
    int queryLocalRecordByChannel(long device, int channel, const QDateTime &from, const QDateTime &to, int recordType);
    int stopPlayback(int window);
    int stopAllPlayback();
    // Pause or resume; the new state is reported (emitChangedPausedStyle),
    // a refusal as emitChangedStopedStyle (true).
    int pausePlayback(int window);
    int fastPlayback(int window);
    int slowPlayback(int window);
    int seekPlayback(int window, int position);
    int playbackNextFrame(int window);
    int playbackPreFrame(int window);
    int getPlaySpeed(int window);
    int getPlaybackStatus(int window, int *playType);
    int startDownloadRecordFile(const Halvo_RecordInfo *record);
    int downloadByTime(const Halvo_DownloadByTimeInfo *span);
    int stopDownloadRecordFile(int download);
    int stopDownloadRecordByTime(int download);
    int setDownloadPath(const QString &folder);
    QString downloadPath();
    int convertRecordToAvi(const QString &source, const QString &target, bool keep);

    // Live view, sound, PTZ and snapshots.
    int createPlayWindow(int window, intptr_t nativeWindow, int kind);
    int getWndChannelInfo(int window, int *device, int *channel);
    int isWindowPlaying(int window);
    int getVideoSize(int window, int *width, int *height);
    int startPreview(int device, int channel, int window, int stream);
    int stopPreviewByWnd(int window);
    int stopPreview(int device, int channel);
    // Every channel of a device from firstWindow on, within the windows
    // base..base+windowCount-1; the number of channels started.
    int startPreviewAll(int device, int firstWindow, int base, int stream, int windowCount);
    int stopPreviewAll(int device);
    int startPreviewAllDevices(int stream);
    void reopenDeviceWindows(int device);
    int displayRegion(int window, int x1, int y1, int x2, int y2, int width, int height, int enable);
    int setPlayRenderStatus(int firstWindow, int endWindow, int flag);
    int setFluencylevel(int level);
    int isSupportOpenGL();
    int alarmDraw(int channelIndex);
    int openSound(int window);
    int closeSound(int window);
    int switchSound(int window);
    int setColorInfo(int window, Halvo_ColorInfo *color);
    int getColorInfo(int window, Halvo_ColorInfo *color);
    int sendPTZCommand(int window, int command, int speed, int value);
    // PTZ by device channel, queued: 19 goes to the preset in value, 28 and
    // 29 start and stop the cruise in value; the speed is not used.
    int sendPTZCtrl(long device, int channel, int command, int value, int speed);
    int captureByWnd(int window, int value, const char *path);
    int captureByChannel(int device, int channel, int a, int purpose);
    int setCapturePath(const QString &path);
    QString getCapturePath();
    int saveCaptureInfo(int value);
    int queryCaptureInfo(int a, int b, int c, int d, int e, int f);
    int getPlayStatus(int window, int *out);

    // Alarm settings of a device channel, or of the channel a live window
    // shows; the library's answers.
    int getDeviceAlarmSettingConfig(long device, int channel, AlarmTypeSettings *settings);
    int setDeviceAlarmSettingConfig(long device, int channel, const AlarmTypeSettings *settings);
    int getAlarmSettings(int window, AlarmTypeSettings *settings);
    int setAlarmSettings(int window, const AlarmTypeSettings *settings);
    // Sends the window's alarm to the alarm-upload server; a failure comes
    // back as the library's prompt, shown as a warning box.
    int uploadAlarm(int window, int alarm);

    // Tours and alarm links.
    int startTour(int index);
    int stopTour();
    int isTouring();
    int startAlarmLink(int value);
    int stopAlarmLink();
    int isAlarmLinking();

    // Tour and view projects. A stored view is announced (viewProjectAdded)
    // and both a stored and a called view are written to the operation log.
    int getTourProjectsCount();
    // Announces every stored tour (projectAdded) in the library's order.
    void loadTourProjects();
    int getTourProject(int index, Halvo_ProjectInfo *out);
    // A stored tour gets its index from the library and is announced.
    int appendTourProject(Halvo_ProjectInfo *project);
    int editTourProject(int index, const Halvo_ProjectInfo *project);
    // A removed tour is announced (projectRemoved).
    int removeTourProject(int index);
    // Whether a stored tour has exactly this name.
    bool isTourProjectExist(const QString &name);
    int createViewProject(const char *name, int firstWindow, int windowCount);
    int getViewProject(int index, Halvo_ViewProjectInfo *out);

    // Device configuration and control. A read fills buffer later and hands
    // it back in deviceConfigUpdated; the receiver that knows the type frees
    // it. A write's buffer stays the caller's, except for the volume types
    // 504 to 507, whose buffer (allocated with new char[]) is released here.
    // The results of the requests: 1 posted, negative an error code.
    int getDeviceConfig(long device, int channel, int type, void *buffer, int length, int last);
    int setDeviceConfig(long device, int channel, int type, void *buffer, int length);
    // Switches manual alarm output state on the device (type 343, channel
    // -1); the outcome comes back as devAlarmOutResult.
    int setManualAlarmOut(long device, int state);
    int rebootDevice(long device);
    int sycDeviceTime(long device);
    int startTalk(long device);
    int stopTalk(long device);
    // Queues the device's status query and returns at once (1 posted); the
    // answer is updateOemDeviceStatusInfo. Any thread.
    int getOemDeviceStatusInfo(long device);
    // A copy of the device's status block (HALVO_DEVICE_STATUS_BLOCK_SIZE
    // bytes) taken under the library's lock; empty for a device without one
    // or unknown to the library. Any thread.
    QByteArray getDeviceStatusBlock(long device);

    // Buffers lent for requests answered later: each stays valid until its
    // receiver releases it (after the answer's signal), or until the facade
    // stopped the library. Any thread.
    char *lendConfigBuffer(int size);
    bool releaseConfigBuffer(const char *buffer);
    size_t lentConfigBuffers() const { return m_lent.count(); }
    // A read of a configuration type into a lent buffer of size bytes,
    // answered by deviceConfigUpdated with that buffer; nullptr (nothing
    // lent) when the library refused the request.
    const char *requestDeviceConfig(long device, int channel, int type, int size, int last);
    // Requests into lent buffers: the Wi-Fi list (deviceConfigUpdated, type
    // 22), the channel names (updateChannelNames, then updateFishEyeEnable)
    // and the decoder states (updateDecoderStatus); nullptr when refused.
    const char *searchWifiDevices(long device, int channel);
    const char *getChannelName(long device);
    const char *getDecoderStatus(long device);
    // Bit rates of an encode record the caller keeps until the answer
    // (deviceConfigGetEncodeBitRateValue).
    int getDeviceEncodeConfigBitRateValue(long device, const void *encode, int channel, int stream,
                                          const void *previous);
    int getDeviceEncodeConfigBitRateValueByFrameChanged(long device, const void *encode, int channel,
                                                        const void *format, int stream);
    // By function code: a read's record stays the caller's until the answer;
    // a write is copied by the library.
    int getDeviceConfigByFunction(long device, int channel, int function, void *record, int length, int extra,
                                  const char *name);
    int setDeviceConfigByFunction(long device, int channel, int function, const void *record, int length, int extra,
                                  const char *name);
    int setFishEyeMode(long device, int channel, int mode);
    // Digital channels at once (blocks the calling thread).
    int getDeviceConfig_V2(long device, void *record, int size);
    int setDeviceConfig_V2(long device, const void *record, int size);
    // The decoder page's calls: the whole digital-channel record (type 63
    // only, -1 otherwise or without a buffer; blocks the calling thread) and
    // the decoder's output split through the 16-byte split record: window
    // below 0 splits the whole output by count, else shows that window alone.
    // The split's answer is updateSetDeviceConfigByFunction_DecoderSplit.
    int getDeviceConfigV2(long device, int channel, int type, void *buffer, int length, int extra);
    int setDeviceConfigV2(long device, int channel, int type, const void *buffer, int length);
    int setDecoderSplit(long device, int count, void *record, int window);
    // The device's own log by device name: kind 0 searches, 1 and 2 show
    // the previous and next page; entries come back as deviceLogInfoSearch
    // and the pages' state as emitLoginfoDeviceBtnState.
    int queryDeviceLogInfo(const QString &deviceName, int logType, qint64 begin, qint64 end, int kind);
    int clearDevLog(const QString &deviceName);
    // Firmware upgrade of one device or of a batch; the steps come back as
    // updateDeviceUpgradeProgress and, for a batch, as
    // updateDeviceBatchUpgradeProgress.
    int startDeviceUpgrade(long device, const QString &path, int type);
    int startDeviceBatchUpgrade(const QString &path, const QList<long> &devices);
    static QString getErrorText(int code);

    // Facade requests without a library call.
    void closeAllVideo(int value);
    int setAiFaceInfo(int a, Halvo_AIFaceInfo_CV_Face *face, unsigned char *picture, int d, int e);

    // Utilities of the network and password pages.
    static int parseIpv6(const char *text, unsigned char out[16]);
    static int ipv6ToHex(char out[33], const char *text);
    static int getPrefixLength(const char *hexA, const char *hexB);
    static int checkPasswordChars(const QString &text, int charClass);

    // Local recording and its schedules.
    int setRecordSettings(const Halvo_RecordSettings *settings);
    int getRecordSettings(Halvo_RecordSettings *settings);
    int setSelvane(const Halvo_SelvaneInfo *info);
    int getSelvane(int window, Halvo_SelvaneInfo *info);
    int addSelvaneDevice(const Halvo_SelvaneDeviceInfo &device);
    int getAllSelvaneDevices(Halvo_SelvaneDeviceInfo *devices, int count);
    int addSelvaneTime(const Halvo_SelvaneTimeInfo *time);
    int removeSelvaneTime(int device, int channel);
    int getSelvaneTimeByIDandChannel(Halvo_SelvaneTimeInfo *time, int device, int channel);
    int startManualRecord(int window, const QString &folder);
    int stopManualRecord(int window);
    int stopAllRecord();
    QString recordPath();
    int setRecordPath(const QString &path);
    QString alarmRecordPath();
    int setAlarmRecordPath(const QString &path);
    int startDevAlarmRecord(int device, int channel, int alarmType, qint64 start, qint64 end, int window);
    // Records from now minus the pre-record time to now plus the seconds.
    int startDevAlarmRecord(int device, int channel, int alarmType, int seconds, int window);
    int stopDevAlarmRecord(int device, int channel, int alarmType, int window);
    // The schedule program's local alarm recording: from the pre-record time
    // (AlarmGlobal/PreRecordTime) before now to 15 seconds after it.
    static constexpr int AlarmRecordSeconds = 15;
    int startAlarmRecord(int device, int channel, int alarmType);
    int stopAlarmRecord(int device, int channel, int alarmType);
    // True while the window's device channel is being recorded.
    bool isRecording(int window);
    // The window's recording on or off: its schedule switched on or off.
    void startRecord(int window);
    void stopRecord(int window);
    void switchRecord(int window);

    const HalvoApi &api() const { return m_env.api; }
    // A player of one sound file, made as the alarm sounds are; null
    // without a sound facility.
    std::unique_ptr<IAlarmSound> makeSound(const QString &path) const
    {
        return m_env.soundFactory ? m_env.soundFactory(path) : nullptr;
    }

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
    void projectAdded(Halvo_ProjectInfo project);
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
    void updateSetDeviceConfigByFunction_DecoderSplit(long device, int channel, int function, int value);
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
    void emitDeviceInfo(int device);
    int windowShowing(int device, int channel);
    void dispatchByFunction(bool read, int param1, int param2, int function, int param5);

    void writeLog(const Halvo_LogInfo &entry);
    void writePlaybackLog(int device, int channel, int state, int kind);
    void notePlaybackState(intptr_t param5);
    void writeLoginLog();
    void showToast(const QString &text);
    void showResultToast(int result, const char *success, const char *failure, bool successAtOne);
    QDateTime now() const;
    // Selvane's build: alarms record instead of sounding, nothing is logged
    // and the shared state of Torvin's pages stays out.
    bool scheduleMode() const { return m_env.clientType == HalvoClientType_Selvane; }
    void onScheduleAlarm(const Halvo_LogInfo &alarm);
    QString loginedUserName();
    int channelCount(int device);
    void forgetPlayingChannel(int device, int channel);

    FacadeEnvironment m_env;
    std::atomic<QObject *> m_touringPage{nullptr};
    std::atomic<QObject *> m_alarmLinkPage{nullptr};
    std::atomic<int> m_lastPlaybackDevice{0};
    std::atomic<int> m_lastPlaybackChannel{0};
    std::atomic<int> m_playbackLogState{0}; // 0 none, 1 device playback, 2 local file
    std::array<std::unique_ptr<IAlarmSound>, AlarmTypeSlots> m_sounds;
    std::unique_ptr<std::array<char, AlarmOutBufferSize>> m_alarmOutBuffer;
    // Destroyed after the destructor stopped the library.
    CLentBuffers m_lent;
};
