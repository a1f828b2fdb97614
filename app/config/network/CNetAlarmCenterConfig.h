#pragma once

#include "CConfigPageBase.h"

#include <memory>

namespace Ui {
class CNetAlarmCenterConfig;
}

// Reporting to an alarm centre (type 23, 1380 bytes): five protocol entries
// of 276 bytes, each with its switch, server address and port and whether
// alarms and logs go to the centre. The protocols the device offers (every
// entry not named "NONE") are listed; one is shown at a time, and the edits
// of every protocol visited are kept in its entry until the save sends the
// whole record.
class CNetAlarmCenterConfig : public CConfigPageBase
{
    Q_OBJECT
public:
    static constexpr int Type = 23;
    static constexpr int Length = 1380;

    explicit CNetAlarmCenterConfig(QWidget *parent = nullptr);
    ~CNetAlarmCenterConfig() override;

public slots:
    void updateChangedType(int index);
    void onstateChanged(int state);

protected:
    void readRecord(int nResult) override;
    bool writeRecord() override;

private:
    // The entry an item of the protocol list names; entry 0 for no item.
    int entryOf(int item) const;
    void showEntry(int entry);
    void storeEntry(int entry);

    std::unique_ptr<Ui::CNetAlarmCenterConfig> ui;
    char *m_pConfig = nullptr;
    int m_shown = 0;
};
