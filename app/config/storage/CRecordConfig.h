#pragma once

#include "CConfigPageBase.h"

#include <memory>

class CWeekSchedule;
namespace Ui {
class CRecordConfig;
}

// How one channel of the current device records: record length, pre-record
// time, redundancy, SD and USB recording, the record mode and the weekly
// schedule. The record (1372 bytes) says whether the device has an alarm
// kind (byte 0), an SD card (1) and a USB disk (2); the week sits at 24
// (sections) and 1200 (kind masks), the mode at 20.
class CRecordConfig : public CConfigPageBase
{
    Q_OBJECT
public:
    static constexpr int Type = 37;
    static constexpr int Length = 1372;

    explicit CRecordConfig(QWidget *parent = nullptr);
    ~CRecordConfig() override;

public slots:
    // The form's checks, then the save (and for OK the way back).
    void onOK();
    void onApply();

protected:
    void readRecord(int nResult) override;
    bool writeRecord() override;

private:
    bool formAccepted();

    std::unique_ptr<Ui::CRecordConfig> ui;
    char *m_pConfig = nullptr;
};
