#pragma once

#include "CStoreDatabase.h"
#include "CUserStores.h"
#include "HalvoClient.h"
#include "LocalRecordEntry.h"

#include <QList>
#include <QMutex>
#include <QStringList>

#include <memory>

namespace StoreSupport {
template <typename T, CUserStores::Rank R, bool PerUser> struct StoreSingleton;
}

// The logged-in user's "storage.db": table ManualRecord indexes the local
// recording files the library has written (playback, the local record search
// and the recycling of disk room read it), table Plan holds the recording
// schedules of the main program's live windows. Torvin and Selvane each have
// a store over the same file when they run under one user.
//
// Thread-safe: every ManualRecord operation is serialised by the store's mutex.
class CStorageManager
{
public:
    static CStorageManager *Instance();
    static CStorageManager *Existing();
    static void UnInstance();

    static const QStringList &createStatements();

    // Files of a device channel overlapping [begin, end] (type 0: every
    // type) that still exist; their number.
    int queryManualRecords(int deviceId, int channel, int64_t begin, int64_t end, QList<LocalRecordEntry> &list,
                           int type);
    int queryManualRecordsByWnd(int window, int64_t begin, int64_t end, QList<LocalRecordEntry> &list);
    // The path of the file of that index row; empty when there is none.
    QByteArray queryManualRecordPath(int64_t id);
    bool queryManualRecordSpans(int deviceId, int channel, int64_t start, int64_t *outStart, int64_t *outEnd);
    // The calling program's oldest files (at most 10) on the given disks.
    int queryOldestFiles(QList<LocalRecordEntry> &list, const QStringList &disks);
    // disks: the configured disks, one of which holds the file (FileDriver).
    bool insertManualRecord(const LocalRecordEntry &entry, const QStringList &disks);
    bool removeManualRecord(const QByteArray &path);
    // Whether the index holds a row for the file; true when it cannot be
    // read, so that nothing is indexed twice.
    bool holdsManualRecord(const QByteArray &path);
    // Frees room: deletes the calling program's oldest files (at most 10)
    // on its disks with their rows; only files inside the disks' record folders.
    void RemoveFile();

    bool insertPlan(const Halvo_SelvaneInfo &plan);
    bool updatePlan(const Halvo_SelvaneInfo &plan);
    bool readPlan(int window, Halvo_SelvaneInfo *out);
    // Fills the record settings' window holders from the Plan rows.
    bool readAllPlans();

private:
    friend struct StoreSupport::StoreSingleton<CStorageManager, CUserStores::Storage, true>;
    CStorageManager();
    ~CStorageManager() = default;

    int queryEntries(const QString &sql, const QVariantList &values, QList<LocalRecordEntry> &list, bool existing);

    std::unique_ptr<CStoreDatabase> m_db;
    QMutex m_mutex;
};
