#pragma once

#include "CAlarmEventPage.h"
#include "ConfigRecord.h"

class CAlarmLinkage;
class CAlarmPeriod;
namespace Ui {
class CAlarmInputConfig;
}

// The alarm inputs of the device (configuration type 50, 166692 bytes): the
// local input of the current channel and the alarm of the IP camera on a
// digital channel, one shown at a time and chosen by "AlarmType" where the
// channel has both; whether it raises alarms, its contact type, interval,
// weekly period (edited in a dialog that leaves the page usable) and
// linkage.
class CAlarmInputConfig : public CAlarmEventPage
{
    Q_OBJECT
public:
    static constexpr int Type = 50;
    static constexpr int Size = 166692;
    static constexpr ConfigTable IpcEntries{28, 2564, 64};
    static constexpr size_t LocalEntry = 164124;
    static constexpr size_t EntrySize = 2564;

    explicit CAlarmInputConfig(QWidget *parent = nullptr);
    ~CAlarmInputConfig() override;

    CAlarmLinkage *linkage() const { return m_linkage; }
    CAlarmPeriod *periodDialog() const { return m_alarmPeriod; }
    bool hasLocalAlarm() const { return m_hasLocalAlarm; }
    bool hasIpcAlarm() const { return m_hasIpcAlarm; }
    int ipcAlarmIndex() const { return m_ipcAlarmIndex; }

public slots:
    void onAlarmTypeSelected(int index);
    void onEnableCheckStatusChanged(int state);

protected:
    void readRecord(int nResult) override;
    bool collect() override;

private:
    // The entry shown (kind 0 local, 1 the IP camera's) and the one the
    // alarm type chosen now stands for.
    ConfigRecord entry(int kind) const;
    int chosenKind() const;
    void showAlarmEntry(int kind, bool load);

    Ui::CAlarmInputConfig *m_ui;
    char *m_config = nullptr;
    CAlarmPeriod *m_alarmPeriod;
    CAlarmLinkage *m_linkage;
    bool m_hasLocalAlarm = false;
    bool m_hasIpcAlarm = false;
    int m_ipcAlarmIndex = 0;
    int m_alarmKind = 0;
};
