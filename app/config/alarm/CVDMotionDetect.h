#pragma once

#include "CLinkagePage.h"

class CAreaSelect;
class CPeaInHumanPed;
class CQivAreaSelect;
class QToolButton;
namespace Ui {
class CVDMotionDetect;
}

// The "Motion Detect" tab: motion detection of the current channel with its
// sensitivity, the region of cells over a fresh snapshot, the alarm sound
// and the linkage (configuration type 47, 88220 bytes; the linkage block at
// 168). Where the device detects people, the humanoid choice is offered;
// with humanoid rules it opens the humanoid rule editor instead of the
// region, and the channel's rule goes back with every save.
class CVDMotionDetect : public CLinkagePage
{
    Q_OBJECT
public:
    static constexpr int Type = 47;
    static constexpr int Size = 88220;

    explicit CVDMotionDetect(QWidget *parent = nullptr);
    ~CVDMotionDetect() override;

    CAreaSelect *areaDialog() const { return m_area; }
    CQivAreaSelect *humanoidAreaDialog() const { return m_qivArea; }
    QToolButton *regionButton() const;
    CPeaInHumanPed *humanoidRuleEditor() const { return m_humanoid; }

signals:
    void catchPicture();

public slots:
    void onEnableCheckStatusChanged(int state) override;
    void onUpdateHumanoidDetectCheckState(int state);
    void onAlarmSoundSelected(int index);
    void onBtnRegionSetting();
    void onUpdateCapturePic(QString strFile);

protected:
    LinkageHeader header(const ConfigRecord &r) const override;
    void readOwn(const ConfigRecord &r) override;
    void writeOwn(ConfigRecord &r) override;

private:
    bool hasGrid() const;
    // The region the record holds: its rows and columns when its grid is
    // valid (byte 2724), else none.
    short gridRows() const;
    short gridColumns() const;
    ConfigRecord humanoidRule() const;
    ConfigRecord humanoidAbility() const;
    bool humanoidRules() const;

    Ui::CVDMotionDetect *m_ui;
    CQivAreaSelect *m_qivArea;
    CAreaSelect *m_area;
    CPeaInHumanPed *m_humanoid;
};
