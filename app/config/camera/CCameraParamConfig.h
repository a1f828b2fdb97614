#pragma once

#include "CConfigPageBase.h"

#include <QVector>

#include <cstdint>
#include <memory>

namespace Ui {
class CCameraParamConfig;
}

// The image parameters of one camera channel: exposure (automatic within a
// time window or one of the camera's own shutter times), day/night
// switching, gain, wide dynamic range, clear fog, fisheye and the switches.
// The device keeps every channel in one record; the page edits the current
// channel's entries and sends the whole record back.
class CCameraParamConfig : public CConfigPageBase
{
    Q_OBJECT
public:
    static constexpr int Type = 45;
    static constexpr int Length = 90872;

    explicit CCameraParamConfig(QWidget *parent = nullptr);
    ~CCameraParamConfig() override;

    // Collects and checks the form and sends the record; false (nothing
    // sent) when the form is not valid or no save may go out.
    bool saveCameraParam();

    // The text an exposure time of the camera's list is shown with.
    static QString exposureText(uint32_t microseconds);
    // A time field's text in µs, as the device takes it.
    static int exposureMicroseconds(const QString &milliseconds);

public slots:
    void onApply();
    void onOK();

protected:
    void readRecord(int nResult) override;
    bool writeRecord() override;

private:
    void onLeExposureModeTimeChanged();
    void onCurrentIndexChangedScene(int index);
    void onCurrentIndexDayNightModeChanged(int index);
    void showDayNightGroups(int code);
    void fillDayNightList();
    void fillFisheyeViews(int mount);
    void followSwitches();

    std::unique_ptr<Ui::CCameraParamConfig> ui;
    char *m_pConfig = nullptr;
    // The camera's shutter times, longest first, as the next save sends them.
    QVector<uint32_t> m_exposures;
    bool m_written = false;
};
