#pragma once

#include "HalvoClient.h"
#include "SelvaneInfoHolder.h"

#include <QByteArray>
#include <QDateTime>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>

// Local recording's settings, kept for the whole process: the main program's
// record settings (disks, space to keep free, file length, overwrite), the
// schedule program's counterparts, the disk state the record module keeps,
// and the recording schedule of each live window. It also runs the two
// checks that turn a schedule into recording.
//
// The lock guards everything here; the record module, the exports and the
// checks take it. It is always taken before the monitor module's session
// lock and never inside it.
class CRecordSettingManager
{
public:
    static CRecordSettingManager *Instance();
    // The data center's client type; the main program's when there is none.
    static int clientType();

    struct RecordSettings
    {
        int leaveSpace = 5000; // MiB
        int packageTime = 0;   // minutes
        bool isCover = false;
        QStringList disks;
    };
    struct SelvaneSettings
    {
        int diskReserveSpace = 5; // GiB
        int filePacketTime = 60;  // minutes
        bool overWrite = true;
        int alarmRecordDelayTime = 10; // seconds
        QStringList diskNo;
    };
    // What the checks ask of the monitor module; set by the monitor handle.
    struct ScheduleActions
    {
        std::function<void(int window, const QByteArray &folder)> startWindow;
        std::function<void(int window)> stopWindow;
        std::function<void(int deviceId, int channel, const QByteArray &folder)> startChannel;
        std::function<void(int deviceId, int channel)> stopChannel;
    };

    QMutex &mutex() { return m_mutex; }

    // The members below are read and written under mutex().
    RecordSettings &recordSettings() { return m_record; }
    SelvaneSettings &selvaneSettings() { return m_selvane; }
    bool diskReady() const { return m_diskReady; }
    void setDiskReady(bool ready) { m_diskReady = ready; }
    const QString &recordFolder() const { return m_recordFolder; }
    void setRecordFolder(const QString &folder) { m_recordFolder = folder; }
    // The disk list of the calling program (the schedule program's in
    // client type 1) and its reserve in MiB, its overwrite switch and its
    // file length in minutes.
    QStringList activeDisks() const;
    int activeReserveMiB() const;
    bool activeOverwrite() const;
    int activePackageMinutes() const;
    // Reads the schedule program's settings of the logged-in user; only in
    // client type 1. The caller holds mutex().
    void LoadSelvaneSettings();

    // Locked helpers for callers that do not hold mutex().
    RecordSettings recordSettingsCopy();
    void setRecordSettings(const RecordSettings &settings);
    QStringList disksCopy();

    // The configured disk (of disks) that holds path; empty when none does.
    static QString diskHolding(const QString &path, const QStringList &disks);
    // The record folders below a disk: "Records/Local Records" and "Records/Record Plan".
    static QString recordFolderOn(const QString &disk, int clientType);
    // True when path lies inside a record folder of one of the disks.
    static bool isInsideRecordFolders(const QString &path, const QStringList &disks);

    // ----- window schedules -----
    // Creates the window's holder when it has none (true then); the caller holds mutex().
    SelvaneInfoHolder *holder(int window, bool create, bool *created = nullptr);
    // Copies of every holder in window order; the caller holds mutex().
    std::map<int, std::unique_ptr<SelvaneInfoHolder>> &holders() { return m_windows; }

    // ----- the checks -----
    void setScheduleActions(const ScheduleActions &actions);
    // The window check of one holder at now (local time).
    void ApplyWindow(const SelvaneInfoHolder &holder, const QDateTime &now);
    // The device-channel check of one time row at now.
    void ApplyDeviceSelvane(const Halvo_SelvaneTimeInfo &time, const QDateTime &now);
    // Whether a time row records at now: the period with the schedule bit
    // whose start is at most and whose end is above the second of the day.
    static bool deviceScheduleRecords(const Halvo_SelvaneTimeInfo &time, const QDateTime &now);

    // Back to the state of a process that has not recorded yet (settings,
    // disk state, window schedules); the schedule actions stay with the
    // monitor handle that set them.
    void forget();

private:
    CRecordSettingManager() = default;

    QMutex m_mutex;
    RecordSettings m_record;
    SelvaneSettings m_selvane;
    bool m_diskReady = false;
    QString m_recordFolder;
    std::map<int, std::unique_ptr<SelvaneInfoHolder>> m_windows;
    QMutex m_actionsMutex;
    ScheduleActions m_actions;
};
