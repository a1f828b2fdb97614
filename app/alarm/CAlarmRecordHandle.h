#pragma once

#include "HalvoClient.h"

#include <QMap>
#include <QObject>
#include <QString>

class CAlarmRecord;

// Turns device alarms into device alarm recordings of the length the
// channel's alarm settings give. Records are filed by "device:channel";
// idle ones are reused, for another channel too, and are then filed under
// that channel. Thread of its creator, which needs an event loop.
class CAlarmRecordHandle : public QObject
{
    Q_OBJECT
public:
    // The library knows these window numbers as alarm recordings.
    static constexpr int FirstWindow = 394;
    static constexpr int LastWindow = 447;

    static CAlarmRecordHandle *Instance();
    static void UnInstance();

    static QString keyOf(int device, int channel);
    // The record filed under a key, or null.
    CAlarmRecord *record(const QString &key) const { return m_records.value(key); }
    QStringList keys() const { return m_records.keys(); }

public slots:
    void onAlarmInfo(Halvo_LogInfo alarm);

private:
    CAlarmRecordHandle() = default;
    ~CAlarmRecordHandle() override;

    QMap<QString, CAlarmRecord *> m_records;
};
