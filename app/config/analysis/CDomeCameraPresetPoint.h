#pragma once

#include "CTitledDialog.h"
#include <QByteArray>
#include <QRect>

namespace Ui {
class CDomeCameraPresetPoint;
}

class CRegionalCoverageWidget;

// The shelter areas of a dome camera's channel: up to six rectangles over a
// snapshot taken at the keep-watch preset, each moved, resized and closed
// by the user. It edits a copy of the channel's 124-byte shelter record
// (enable word 1 on, 2 off; six area states, 1 used, 2 not; six rectangles
// in 1/8192 of the picture); OK signals savePresetPointInfo() with the copy
// holding the areas shown, Cancel hands nothing back.
class CDomeCameraPresetPoint : public CTitledDialog
{
    Q_OBJECT
public:
    static constexpr int RecordSize = 124;
    static constexpr size_t Enable = 0, States = 4, Rects = 28;
    static constexpr int Areas = 6;

    explicit CDomeCameraPresetPoint(QWidget *parent = nullptr);
    ~CDomeCameraPresetPoint() override;

    void setShelterData(const char *record);
    const QByteArray &shelterData() const { return m_record; }
    CRegionalCoverageWidget *area(int i) const { return i >= 0 && i < Areas ? m_areas[i] : nullptr; }
    // The picture's rectangle in the dialog's coordinates.
    QRect pictureRect() const;

signals:
    void savePresetPointInfo();
    void updateCapturePic(QString strFile);

public slots:
    void getCapturePictureInfo(const QString &strFile);
    void onEnableCheckStatusChanged(int state);
    void onAddReginMask();
    void onSaveRegionMask();

private:
    void showAreas(bool on);
    QRect storedRect(int i) const;

    Ui::CDomeCameraPresetPoint *m_ui;
    QByteArray m_record;
    CRegionalCoverageWidget *m_areas[Areas] = {};
    QRect m_placed[Areas];
};
