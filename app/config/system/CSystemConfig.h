#pragma once

#include "CConfigPageBase.h"

#include <QDateTime>
#include <QElapsedTimer>

#include <functional>
#include <memory>

namespace Ui {
class CSystemConfig;
}
class CDSTSettingDlg;

// The device's general system settings: time zone, clock, daylight saving,
// date and time formats, language, the action when the disk is full, video
// standard and standby time. The record is the only model; what the page
// does not show goes back as it was read.
class CSystemConfig : public CConfigPageBase
{
    Q_OBJECT
public:
    static constexpr int Type = 39;
    static constexpr int Length = 8812;

    explicit CSystemConfig(QWidget *parent = nullptr);
    ~CSystemConfig() override;

    // How the daylight-saving dialog is run (its exec() by default); tests
    // answer it without a modal loop. Returns the dialog's result.
    using DialogRunner = std::function<int(CDSTSettingDlg &)>;
    static void setDialogRunner(DialogRunner runner);

public slots:
    void onBtnDstSetting();
    void onEnableDst(int state);

protected:
    void readRecord(int nResult) override;
    bool writeRecord() override;

private:
    void readLanguages(const ConfigRecord &r);
    void readVideoStandards(const ConfigRecord &r);
    void writeClock(ConfigRecord &r) const;

    std::unique_ptr<Ui::CSystemConfig> ui;
    char *m_pConfig = nullptr;
    // The clock as read and how long ago: a save without an edit of the date
    // or time sends the device's own time on, not the time the page opened.
    QDateTime m_readClock;
    QElapsedTimer m_sinceRead;
    bool m_clockEdited = false;
};
