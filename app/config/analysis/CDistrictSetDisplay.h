#pragma once

#include "CTitledDialog.h"
#include <QByteArray>
#include <QRect>

namespace Ui {
class CDistrictSetDisplay;
}

class CCoverArea;

// "Regional Settings": up to three parking spaces of a channel placed over
// its snapshot, each a rectangle the user moves and resizes. It edits a
// working copy of the channel's 136-byte parking parameter (areas of
// x, y, width, height in 1/8192 of the picture at 12 + 16 i, the number of
// spaces at 132); the page loads the copy and takes it back when it saves.
// OK stores the areas shown; Cancel keeps the copy as it was.
class CDistrictSetDisplay : public CTitledDialog
{
    Q_OBJECT
public:
    static constexpr int ParamSize = 136;
    static constexpr size_t Areas = 12, AreaStride = 16, Count = 132;
    static constexpr int Room = 7, Offered = 3;

    explicit CDistrictSetDisplay(QWidget *parent = nullptr);
    ~CDistrictSetDisplay() override;

    CCoverArea *area(int i) const { return i >= 0 && i < Room ? m_areas[i] : nullptr; }
    const QByteArray &workingCopy() const { return m_param; }

public slots:
    // Takes a parameter (null keeps the current one) and, when the path is
    // not empty, the snapshot; places the areas. Returns 1.
    int initPlateInfo(const char *config, const QString &strImage);
    // Copies the working copy into config. Returns 1.
    int getPlateInfo(char *config) const;
    void onUpdateCapturePic(const QString &pic);
    // Shows areas 1 to index + 1 and hides the others (-1 hides all).
    void onShowNumChange(int index);
    // The picture's rectangle in the dialog's coordinates.
    QRect getVideoArea() const;
    void onOK();

private:
    void makeAreas();
    QRect storedArea(int i) const;

    Ui::CDistrictSetDisplay *m_ui;
    QByteArray m_param;
    QString m_picture;
    CCoverArea *m_areas[Room] = {};
    // Where each area was placed from the record: an area left there keeps
    // its stored units, so confirming without a move changes nothing.
    QRect m_placed[Room];
};
