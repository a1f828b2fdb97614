#pragma once

#include "VolumeConfig.h"

#include <QWidget>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QSlider;
class QToolButton;

// The strip under a video grid: one button per layout, optionally the
// full-screen, save-view and tour buttons, and the volume of the active
// window's channel. It decides nothing: buttons become signals for its owner.
class CVToolBtnPanel : public QWidget
{
    Q_OBJECT
public:
    CVToolBtnPanel(const int *splitCounts, int splitCountLen, QWidget *parent, int hideFunctions);

    void setVolume(const VolumeConfig *record);
    const VolumeConfig &volumeConfig() const { return m_volume; }

    QButtonGroup *splitGroup() const { return m_splitGroup; }
    QButtonGroup *functionGroup() const { return m_functionGroup; }
    QToolButton *tourButton() const { return m_tour; }
    QGroupBox *volumeGroup() const { return m_volumeGroup; }
    QSlider *volumeSlider() const { return m_slider; }
    QLabel *volumeLabel() const { return m_volumeLabel; }

signals:
    void changeWindowMode(int count);
    void triggerFunction(int function);
    void updateTourStatus(bool touring);
    void saveValumeData();
    void updateRecordStatus(bool recording);

public slots:
    void onVolumeValueChange(int value);
    void onVolumeValueSave();
    void onGroupBtnClicked(int count);
    void onUpdateTourStatus(bool touring);
    void onUpdateRecordStatus(bool) {}

private:
    VolumeConfig m_volume{};
    QButtonGroup *m_splitGroup;
    QButtonGroup *m_functionGroup = nullptr;
    QToolButton *m_tour = nullptr;
    QGroupBox *m_volumeGroup;
    QSlider *m_slider;
    QLabel *m_volumeLabel;
};
