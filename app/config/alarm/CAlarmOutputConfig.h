#pragma once

#include "CConfigPageBase.h"

#include <QList>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QRadioButton;
namespace Ui {
class CAlarmOutputConfig;
}

// The alarm (relay) outputs of the device: Auto, Manual or Closed per output
// and the output's status, with an "All" column per mode (configuration
// type 51, 528 bytes: the count at 12, then mode and status per output).
class CAlarmOutputConfig : public CConfigPageBase
{
    Q_OBJECT
public:
    static constexpr int Type = 51;
    static constexpr int Size = 528;
    static constexpr int MaxOutputs = 8;

    explicit CAlarmOutputConfig(QWidget *parent = nullptr);
    ~CAlarmOutputConfig() override;

public slots:
    void onAutoAllToggled(bool on);
    void onManualAllToggled(bool on);
    void onCloseAllToggled(bool on);
    void onAutoBtnToggled(bool on);
    void onManualBtnToggled(bool on);
    void onCloseBtnToggled(bool on);

protected:
    void readRecord(int nResult) override;
    bool writeRecord() override;

private:
    // The record's output count when the page handles it (1 to 8), else 0.
    int outputCount() const;
    void allToggled(int mode, bool on);
    void outputToggled(int mode);

    Ui::CAlarmOutputConfig *m_ui;
    char *m_config = nullptr;
    // Per mode (Auto, Manual, Closed), the radio button of each output.
    QList<QRadioButton *> m_modes[3];
    QRadioButton *m_all[3] = {};
    QList<QCheckBox *> m_status;
    QList<QLabel *> m_headers;
    QList<QButtonGroup *> m_groups;
};
