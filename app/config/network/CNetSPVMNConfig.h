#pragma once

#include "CConfigPageBase.h"

#include <memory>

namespace Ui {
class CNetSPVMNConfig;
}

// The device's registration with an SPVMN platform (type 32, 9064 bytes):
// the header fields, and one identifier and alarm level per video channel
// and per alarm input, edited one entry at a time through a channel list and
// an alarm-input list whose last item "All" gives the shown values to every
// entry when the page is saved.
class CNetSPVMNConfig : public CConfigPageBase
{
    Q_OBJECT
public:
    static constexpr int Type = 32;
    static constexpr int Length = 9064;
    // Room of each table of the record.
    static constexpr int TableRoom = 64;

    explicit CNetSPVMNConfig(QWidget *parent = nullptr);
    ~CNetSPVMNConfig() override;

public slots:
    void onCheckEnabledChanged(int state);
    void onChangeCurrentIndexChannel(int index);
    void onChangeCurrentIndexAlarm(int index);

protected:
    void readRecord(int nResult) override;
    bool writeRecord() override;

private:
    // One of the two tables: its identifier and level columns, its list and
    // edits, and the entry the edits show.
    struct Table;
    void changeEntry(Table &t, int index);
    void storeEntry(const Table &t, int entry);
    void showEntry(Table &t, int entry);
    void fillList(Table &t, int count);
    void saveTable(const Table &t, int count);
    // The device's counts, limited to the room of the record's tables.
    static int channelCount();
    static int alarmCount();

    std::unique_ptr<Ui::CNetSPVMNConfig> ui;
    char *m_pConfig = nullptr;
    std::unique_ptr<Table> m_channels;
    std::unique_ptr<Table> m_alarms;
};
