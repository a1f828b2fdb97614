#pragma once

#include "CTitledDialog.h"
#include <QByteArray>

namespace Ui {
class CRegulationDomeCamera;
}

class CDomeCameraPresetPoint;
class QComboBox;
class QStandardItemModel;

// The dome tracking rule of the video analysis: whether the dome follows
// targets, how fast, which target size, and either preset tracking (a
// keep-watch preset, an over time and shelter areas over a snapshot taken at
// that preset) or cruise tracking (six cruise lines of up to 20 presets with
// their intervals). It edits copies of the record's 388-byte tracking block
// and of the channel's 124-byte shelter record; OK signals getStrRuleBCT()
// and the page copies both, Cancel hands nothing back. A value the record
// holds that a list does not offer is kept as it was.
class CRegulationDomeCamera : public CTitledDialog
{
    Q_OBJECT
public:
    static constexpr int BlockSize = 388, ShelterSize = 124;
    static constexpr size_t Enable = 4, Type = 8, Speed = 12, TargetSize = 16, ChangedLimit = 20, KeepWatch = 24,
                            PresetOverTime = 28, CruiseOverTime = 56, CruiseLine = 64, Cruises = 68;
    static constexpr int Lines = 6, Entries = 20, LineSize = 40;
    // The PTZ order that turns the dome to a preset, and the picture kind
    // asked for after it.
    static constexpr int GoToPreset = 19, DomePicture = 4;

    explicit CRegulationDomeCamera(QWidget *parent = nullptr);
    ~CRegulationDomeCamera() override;

    // Loads a tracking block, the channel the PTZ orders address and the
    // channel's shelter record (nothing for a null block).
    void setRuleData(const char *block, int channel, const char *shelter);
    const QByteArray &trackingData() const { return m_tracking; }
    const QByteArray &shelterData() const { return m_shelter; }
    CDomeCameraPresetPoint *shelterDialog() const { return m_presetPoint; }
    int currentCruiseLine() const { return m_line; }

signals:
    void getStrRuleBCT();
    void ptzControllOrder(int nCommand, int nValue, int nTarget, int nSpeed, int nPictureIndex);
    void updateCapturePic(QString strFile);

public slots:
    void onSaveDomeConfigInfo();
    void onComboBoxTypeChanged(int index);
    void onComboBoxCruiseChanged(int index);
    void onComboBoxPresetChanged(int index);
    void onAddPresetPoint();
    void onDeletaDataRow();
    void onOpenPresetPointSetting();
    void onSavePresetPointInfo();
    void onUpdateCapturePic(const QString &strFile);

private:
    size_t entryAt(int line, int entry) const;
    // The over time a tracking type keeps: cruise tracking its own, any
    // other type the preset tracking's.
    static size_t overTimeOf(int type);
    void showTrackingWidgets(bool preset);
    void refreshTable();
    // The combo at the stored value less first; no item when the list does
    // not hold it.
    void select(QComboBox *combo, size_t offset, int first);
    // The combo's value into the block, unless it shows none.
    void store(QComboBox *combo, size_t offset, int first);

    Ui::CRegulationDomeCamera *m_ui;
    QByteArray m_tracking;
    QByteArray m_shelter;
    int m_channel = 0;
    int m_line = 0;
    CDomeCameraPresetPoint *m_presetPoint;
    QStandardItemModel *m_model;
};
