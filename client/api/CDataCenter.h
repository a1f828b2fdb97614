#pragma once

#include "HalvoClient.h"
#include "PtzRecords.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QSemaphore>
#include <QString>

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class CMyThread;
class CXmlAlarmLinkManager;
class CXmlBackUpManager;
class CXmlBackupPeriodTimeManager;
class CXmlDrivesInfo;
class CXmlModelSet;
class CXmlUserIdList;
class CXmlUserInfo;
class XMLMonitorScheme;
class QSqlDatabase;

// The library's in-memory hub: fronts the per-user stores, holds the state
// that several modules share, the logged-in user and that user's folder, and
// after each login loads every store once on a thread of its own.
//
// Every operation may be called from any thread; each state map has its own
// lock, taken by its operations only.
class CDataCenter
{
public:
    // Created on first call (once, whatever the number of callers).
    static CDataCenter *Instance();
    // The data center when it exists; never creates one.
    static CDataCenter *Existing();
    // Deletes the data center (after the load has stopped) and clears the
    // pointer; a later Instance builds a fresh one.
    static void UnInstance();

    // ----- start-up load -----
    // Starts the loader; while a load runs, one more load follows it, so the
    // data of the user who logged in last is always loaded.
    void StartLoad();
    // Waits up to 1000 ms for the loader; when it has not finished, asks it
    // to stop between steps. Returns whether it had finished.
    bool StopLoad();
    // Stops the loader as the destructor does: up to 1000 ms for it to end,
    // then asked to stop between steps and waited for.
    void StopLoadAndWait();
    // Number of loads that have run to their end (event (3, 21) sent).
    int CompletedLoads() const;

    // ----- logged-in user, folders and settings -----
    // Stores the login record and derives the user folder. When the folder
    // changes, a running load is stopped and the per-user stores are released,
    // so they reopen in the new folder.
    void SetLoginUser(const Halvo_UserInfo &user);
    Halvo_UserInfo *getLoginInfo(Halvo_UserInfo *out) const;
    QString UserFolder() const;
    // Equals the login record's AccountType; non-zero: a cloud account.
    static int AccountType();
    // Folder of the users database, data root + "/data/users".
    static QString UsersFolder();
    // The folder a user's data lives in: data root + "/data/users/" or
    // "/data/cloudusers/" + the name as one safe path component; empty for
    // another account type.
    static QString FolderForUser(const QString &name, int accountType);
    // The user folder, else the data root.
    QString SettingsBase() const;

    bool LoadSettings();
    bool SavePaths();
    bool IsAutoSyncSystemTime() const;
    void SetDatabaseUser(QSqlDatabase &database) const;

    QString CapturePath() const;
    void SetCapturePath(const QString &path);
    QString RecordPath() const;
    void SetRecordPath(const QString &path);
    QString AlarmRecordPath() const;
    void SetAlarmRecordPath(const QString &path);
    QString DownloadPath() const;
    void SetDownloadPath(const QString &path);
    QString Language() const;

    int GetFluencyLevel() const { return m_fluencyLevel.load(); }
    void SetFluencyLevel(int level);

    // Record settings as the last load read them.
    struct RecordSettingsValues
    {
        bool isCover = false;
        int leaveSpace = 0;
        int packageTime = 30;
        QList<QByteArray> disks;
    };
    RecordSettingsValues RecordSettings() const;

    // ----- run-time state -----
    int GetClientType() const { return m_clientType.load(); }
    void SetClientType(int type) { m_clientType.store(type); }
    int GetOpenGLSupport() const { return m_openGLSupport.load(); }
    void SetOpenGLSupport(int value) { m_openGLSupport.store(value); }
    uint8_t GetAutoModifyIP() const { return m_autoModifyIP.load(); }
    void SetAutoModifyIP(uint8_t on) { m_autoModifyIP.store(on); }
    int GetLastRemoveResult() const { return m_lastRemoveResult.load(); }
    void SetLastRemoveResult(int result) { m_lastRemoveResult.store(result); }
    QSemaphore &RemoveSemaphore() { return m_removeSemaphore; }

    int GetDeviceLoginStatus(int deviceId) const;
    void SetDeviceLoginStatus(int deviceId, int status);
    void RemoveDeviceLoginStatus(int deviceId);
    // Every device's login state, forgotten: the states are kept by device
    // ID, which the next user's devices reuse.
    QMap<int, int> TakeDeviceLoginStatuses();

    struct ChannelOpenState
    {
        int open = 0;
        int value = 0;
    };
    static QString ChannelStreamKey(int deviceId, int channel, int streamType);
    static QString ChannelKey(int deviceId, int channel);
    bool GetChannelOpenState(const QString &key, ChannelOpenState &out) const;
    void SetChannelOpenState(const QString &key, int open, int value);
    void ResetChannelOpenStates(int deviceId, int open, int value);

    uint8_t GetChannelRecordFlag(const QString &key) const;
    int SetChannelRecordFlag(const QString &key, uint8_t flag);
    int GetFirstChannelRecordFlag(QString &key, uint8_t &flag);
    int GetNextChannelRecordFlag(QString &key, uint8_t &flag);

    int GetTourState(const QString &key, int out[4]) const;
    int SetTourState(const QString &key, const int state[4]);

    static constexpr int kDeviceInfoBlockSize = 2304;
    static constexpr int kDeviceExtBlockSize = 1092;
    int SetDeviceInfoBlock(int deviceId, const void *block);
    int GetDeviceInfoBlock(int deviceId, void *out) const;
    int SetDeviceExtBlock(int deviceId, const void *block);
    int GetDeviceExtBlock(int deviceId, void *out) const;
    int GetDeviceExtBlockHead(int deviceId, void *out16) const;

    void SetDecoderSplit(int deviceId, int split);
    int GetDecoderSplit(int deviceId) const;

    // Keeps, per device 0..35, the last alarm log of sub type 3 or 4 that
    // differed from the kept one (device, sub type, alarm state, more than
    // 1800 s apart, or status 1). Always 0.
    static constexpr int kLogSlots = 36;
    int FilterAlarmLog(Halvo_LogInfo log);
    Halvo_LogInfo LogSlot(int slot) const;

    // ----- PTZ preset and tour cache, by ChannelKey -----
    void AddPreset(QString key, const PtzPresetEntry &preset);
    void RemovePreset(QString key, const PtzPresetEntry &preset);
    // Valid until that preset is changed or removed.
    const PtzPresetEntry *FindPreset(QString key, int presetNumber) const;
    void AddTourPoint(QString key, const PtzTourPoint &point);
    void RemoveTourPoint(QString key, const PtzTourPoint &point, int position);
    void RemovePresetFromTours(QString key, const PtzPresetEntry &preset);
    void ClearTour(QString key, int tourNumber);
    void ClearTours(QString key);
    static constexpr int kMaxPresets = 256;
    void SetPresets(QString key, const PtzPresetEntry *presets, int count);
    struct PresetList
    {
        int32_t count;
        PtzPresetEntry presets[kMaxPresets];
    };
    bool GetPresets(QString key, PresetList &out) const;
    void UpdatePreset(QString key, const PtzPresetEntry &preset);
    struct TourSpec
    {
        int number = 0;
        std::vector<int> presetNumbers;
    };
    void SetTourPoints(QString key, const std::vector<TourSpec> &tours);
    int GetTourPoints(QString key, int tourNumber, std::vector<int> &presetNumbers) const;
    bool HasPresets(QString key) const;
    bool HasTours(QString key) const;
    void FreePresets();
    void FreeTours();

    // ----- alarm settings of device channels -----
    // 1 with the stored settings or the defaults (empty sound files given as
    // the default sound of the type); -2 without output.
    int GetDeviceAlarmSettingConfig(int deviceId, int channel, AlarmTypeSettings *out);
    // 1 once the channel's rows are written, else 0. Sound files equal to the
    // default sound of their type are stored empty, so they follow the
    // language.
    int SetDeviceAlarmSettingConfig(int deviceId, int channel, const AlarmTypeSettings *settings);
    // Application folder + "/sound/" + language + "/" + the type's sound name + ".wav".
    QString GetDefaultAlarmSound(int type) const;
    bool RemoveDeviceAlarmSettings(int deviceId);

    // ----- devices, groups, users, tours and view projects -----
    // Lookups pass to the stores; the records point into the stores' maps.
    Halvo_DeviceInfo *GetDeviceInfo(int deviceId);
    Halvo_DeviceInfo *GetDeviceByName(const char *name);
    Halvo_DeviceInfo *GetDeviceByNameAndID(const char *name, int deviceId);
    // key: cloud serial, "_", MAC.
    Halvo_DeviceInfo *GetDeviceByID(const char *key);
    Halvo_DeviceInfo *GetDeviceByCloudID(const char *cloudId);
    Halvo_DeviceInfo *GetKorvelDeviceByLoginHandle(int handle);
    Halvo_DeviceInfo *GetDeviceByLoginHandle(int handle);
    Halvo_DeviceInfo *GetDeviceByUpgradeHandle(int handle);
    Halvo_DeviceInfo *GetDeviceByIndex(int index);
    // Whole copies taken under the store's lock, and changes made under it:
    // what threads that change run-time fields of a device use rather than
    // the record addresses above. false when there is no such device.
    bool CopyDeviceInfo(int deviceId, Halvo_DeviceInfo *out);
    bool CopyDeviceByIndex(int index, Halvo_DeviceInfo *out);
    // makerOnly: only devices of the maker's families 0, 8 and 9.
    bool CopyDeviceByLoginHandle(int handle, bool makerOnly, Halvo_DeviceInfo *out);
    bool CopyDeviceByVendorHandle(int vendor, int handle, Halvo_DeviceInfo *out);
    // key: cloud serial, "_", MAC.
    bool CopyDeviceByKey(const char *key, Halvo_DeviceInfo *out);
    // The first device of that name, and at that address.
    bool CopyDeviceByName(const char *name, Halvo_DeviceInfo *out);
    bool CopyDeviceByAddress(const char *address, Halvo_DeviceInfo *out);
    // Every device ID in store order.
    std::vector<int> GetDeviceIds();
    // change runs under the lock and must not call the data center.
    bool ChangeDeviceInfo(int deviceId, const std::function<void(Halvo_DeviceInfo &)> &change);
    int GetDeviceCount();
    Halvo_DeviceInfo *GetFirstDevice();
    Halvo_DeviceInfo *GetNextDevice();
    Halvo_DeviceGroupInfo *GetGroupInfo(int groupId);
    Halvo_DeviceGroupInfo *GetFirstGroup();
    Halvo_DeviceGroupInfo *GetNextGroup();
    int ExportDevicesDB(const QString &folder);
    int ImportDevicesDB(const QString &folder);
    bool SaveDevice(int deviceId);

    // The most devices a user may keep; adding more answers
    // HALVO_CLIENT_ERROR_DEVICE_LIMIT.
    static constexpr int kDeviceLimit = 1000;
    // HALVO_CLIENT_ERROR_DEVICE_LIMIT when kDeviceLimit devices exist, else 0.
    int CheckDeviceLimit();

    // The new ID, or 0 (not stored), -6 (no such group), -12 (name taken,
    // with check), -13 (address and port taken, with check).
    int AddDevice(Halvo_DeviceInfo *device, uint8_t check);
    // 0, -1 (another device has the name), -2 (no such device), -3 (not stored).
    int EditDevice(int deviceId, const Halvo_DeviceInfo *device);
    // Blocks until the device login module has logged a logged-in device out
    // (not on the dispatch or login module thread). 0 or more when removed;
    // -2 no such device; HALVO_CLIENT_ERROR_TIMEOUT when no logout came.
    int RemoveDevice(int deviceId);
    bool RemoveDeviceByID(const char *key);
    bool RemoveAllDevice();
    bool DeleteDeviceRecord(int deviceId);
    void ForgetDevice(int deviceId);
    // Closes every window of a logged-in device before its removal; the login
    // module then logs it out, stores the last remove result and releases the
    // remove semaphore. Set by the live-view engine (tests set their own).
    using DeviceCloser = std::function<void(int deviceId)>;
    static void SetDeviceCloser(DeviceCloser closer);

    // The new ID, or -1 when a group has the name.
    int AddGroup(Halvo_DeviceGroupInfo *group);
    bool RemoveGroup(int groupId);

    bool LoadUsers();
    Halvo_UserInfo *GetFirstUser();
    Halvo_UserInfo *GetNextUser();
    Halvo_UserInfo *GetUserByName(const char *name);
    int AddUser(const char *name, const char *password, int rights);
    // Result of the store's update, or -1 (no record), -8 (no such user),
    // -38 (another user has the new name).
    int EditUser(const char *name, const Halvo_UserInfo *user);
    bool RemoveUser(const char *name);
    // Bit (modulo 32) of the logged-in user's rights, as 0 or 1.
    int GetUserPower(int bit) const;
    // Only the first-run user, logged in with its local account, adds,
    // edits and removes users.
    bool LoggedInUserManagesUsers() const;

    bool GetTourProject(int index, Halvo_ProjectInfo *out);
    bool GetFirstTourProject(Halvo_ProjectInfo *out);
    bool GetNextTourProject(Halvo_ProjectInfo *out);
    bool AppendTourProject(Halvo_ProjectInfo *project);
    bool EditTourProject(int index, const Halvo_ProjectInfo *project);
    bool RemoveTourProject(int index);
    int GetTourProjectsCount();

    bool GetViewProject(int id, Halvo_ViewProjectInfo *out);
    bool FindViewProjectByName(const char *name);
    bool GetFirstViewProject(Halvo_ViewProjectInfo *out);
    bool GetNextViewProject(Halvo_ViewProjectInfo *out);
    int CreateViewProject(Halvo_ViewProjectInfo *project);
    bool EditViewProject(int id, const Halvo_ViewProjectInfo *project);
    bool RemoveViewProject(int id);
    int GetViewProjectsCount();

    // ----- network search results by device key (cloud serial, "_", MAC) -----
    // Stores the entry and moves the device of that key, when its vendor
    // matches, to the entry's address and port; a device that is not logged
    // in is then queued for a login.
    // True when a known device's record now holds the entry's address and
    // the store has it.
    bool UpdateLanDevice(const char *key, const Halvo_LanDeviceInfo *entry);
    // 1 found (copied out), 0 not found, -1 no output. A key with the twelve
    // zeros of a device without serial matches any serial with that MAC.
    int GetLanDeviceInfo(const char *key, Halvo_LanDeviceInfo *out);
    // The first entry (key order) with that IP: taken out of the pending
    // entries, or only found among all. 1, 0, or -1 without output.
    int TakeLanDeviceByIP(const char *address, Halvo_LanDeviceInfo *out);
    int FindLanDeviceByIP(const char *address, Halvo_LanDeviceInfo *out);
    int CountLanDevicesWithIP(const Halvo_LanDeviceInfo *entry);
    int CountLanDevicesWithSerial(const char *serial);

    // ----- XML models, one of each, emptied when another user logs in -----
    // The models have no lock of their own: use them under the loading lock
    // (XmlModelsLock), which the load holds while it reads them.
    QMutex &XmlModelsLock() { return m_loaderMutex; }
    CXmlAlarmLinkManager *AlarmLinkModel() const;
    CXmlBackUpManager *BackupPlanModel() const;
    CXmlBackupPeriodTimeManager *BackupPeriodModel() const;
    XMLMonitorScheme *MonitorSchemeModel() const;
    CXmlUserIdList *UserIdListModel() const;
    CXmlUserInfo *UserInfoModel() const;
    CXmlDrivesInfo *DrivesInfoModel() const;
    // These two take the loading lock themselves: not while holding it.
    // Saves the user folder's "alarmlink.xml": the model's result.
    int SaveAlarmLink();
    bool HasAlarmLinkage(int deviceId, int channel, int channelType);

private:
    CDataCenter();
    ~CDataCenter();

    static int32_t LoadAllThread(void *self);
    void LoadAll();
    void LoadSettingsStep();
    bool LoadStopped() const { return m_stopLoad.load(); }
    void WaitLoaderIdle();

    // Steps of the load, in order (see LoadAll).
    void LoadUsersAtStart();
    void LoadGroups();
    void LoadSelvaneDevices();
    void LoadSelvaneTimes();
    void ReloadDevicesAndLogin();
    void LoadViewProjects();
    void LoadTourProjects();
    void LoadAlarmLink();
    void LoadBackupPlans();
    // The user folder + "/" + name in the local 8-bit code page; empty
    // before a login.
    QByteArray UserFilePath(const char *name) const;
    void ResetXmlModels();
    void LoadWindowPlans();
    void LoadAlarmSettings();
    void StartRecordModule();

    using PresetPtr = std::unique_ptr<PtzPresetEntry>;
    using PresetVector = std::vector<PresetPtr>;

    mutable QMutex m_logSlotMutex;
    Halvo_LogInfo m_logSlots[kLogSlots] = {};
    QSemaphore m_removeSemaphore{0};
    mutable QMutex m_extMutex;
    QMap<int, QByteArray> m_extBlocks;
    mutable QMutex m_infoMutex;
    QMap<int, QByteArray> m_infoBlocks;
    mutable QMutex m_loginStatusMutex;
    QMap<int, int> m_loginStatus;
    mutable QMutex m_openStateMutex;
    QMap<QString, ChannelOpenState> m_openStates;
    mutable QMutex m_recordFlagMutex;
    QMap<QString, uint8_t> m_recordFlags;
    QMap<QString, uint8_t>::const_iterator m_recordFlagCursor;
    mutable QMutex m_presetMutex;
    std::map<QString, PresetVector> m_presets;
    mutable QMutex m_tourMutex;
    std::map<QString, std::map<int, PresetVector>> m_tours;
    mutable QMutex m_tourStateMutex;
    QMap<QString, std::array<int, 4>> m_tourStates;

    mutable QMutex m_userMutex; // login record, folder, language, media folders, record settings
    Halvo_UserInfo m_loginUser{};
    QString m_userFolder;
    QString m_language;
    QString m_capturePath;
    QString m_recordPath;
    QString m_alarmRecordPath;
    QString m_downloadPath;
    RecordSettingsValues m_recordSettings;

    mutable QMutex m_decoderSplitMutex;
    QMap<int, int> m_decoderSplit;

    QMutex m_loaderMutex; // held for a whole load
    std::atomic<int> m_lastRemoveResult{-1};
    std::atomic<uint8_t> m_autoModifyIP{0};
    std::atomic<int> m_fluencyLevel{4};
    std::atomic<int> m_openGLSupport{-1};
    std::atomic<int> m_clientType{0};

    std::atomic<bool> m_stopLoad{false};
    std::atomic<bool> m_loadPending{false};
    std::atomic<int> m_completedLoads{0};
    std::unique_ptr<CMyThread> m_loader;
    std::unique_ptr<CXmlModelSet> m_xmlModels; // guarded by m_loaderMutex

    // Network search results by device key; the pending ones are consumed by
    // TakeLanDeviceByIP.
    mutable QMutex m_lanMutex;
    QMap<QString, Halvo_LanDeviceInfo> m_lanByKey;
    QMap<QString, Halvo_LanDeviceInfo> m_lanPending;
};
