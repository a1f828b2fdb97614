#pragma once

#include "CConfigPageBase.h"

namespace Ui {
class CCarParkingConfig;
}

class CDistrictSetDisplay;

// The parking-space detection of the current channel (configuration type
// 345, 9216 bytes: 64 entries of 144 bytes): whether it is on, the plate's
// province and city letter, the largest and smallest plate, whether the
// device keeps a log, and the parking spaces drawn over a snapshot in the
// region dialog. Only the current channel's entry is written; a channel
// outside the record's 64 entries cannot be saved.
class CCarParkingConfig : public CConfigPageBase
{
    Q_OBJECT
public:
    static constexpr int Type = 345;
    static constexpr int Size = 9216;
    // Offsets inside a channel's entry.
    static constexpr size_t Enable = 0, SaveLog = 1, Param = 4, City = 4, Province = 8, MaxPlate = 128, MinPlate = 132;

    explicit CCarParkingConfig(QWidget *parent = nullptr);
    ~CCarParkingConfig() override;

    CDistrictSetDisplay *regionDialog() const { return m_dialog; }
    // The 36 provinces of the list: nationwide first.
    static QStringList provinces();

signals:
    void catchPicture();

public slots:
    void onAreaSet();
    void onUpdateCapturePic(const QString &strFile);
    void onCheckEnabledChanged(int state);

protected:
    void readRecord(int nResult) override;
    bool writeRecord() override;

private:
    ConfigRecord entry() const;

    Ui::CCarParkingConfig *m_ui;
    char *m_buffer = nullptr;
    CDistrictSetDisplay *m_dialog;
};
