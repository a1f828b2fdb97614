#pragma once

#include "CBoxDialog.h"

#include <cstdint>

class CMotionDetectArea;
class QLabel;
class QToolButton;

// What the two motion region dialogs share: the region as row count, column
// count and 32 row masks of 32 bits (mask i = row i from the top, bit j =
// column j from the left), handed in after every load, put on the grid on
// every showing and packed back by OK. Cancel keeps the masks.
class CRegionDialog : public CBoxDialog
{
    Q_OBJECT
public:
    static constexpr int MaxRows = 32;
    static constexpr int MaskBits = 32;

    // Accepted with 1 to 32 rows (the masks of the other rows cleared);
    // with a null mask pointer the counts are taken and the masks cleared.
    void setRegion(short nRows, short nCols, const unsigned int *pRegion);
    void setPicture(const QString &path);
    void getRegion(unsigned int *pRegion) const;
    int rows() const { return m_rows; }
    int columns() const { return m_cols; }
    CMotionDetectArea *grid() const { return m_grid; }

public slots:
    void onbtnOK();
    void onbtnCancel();
    void onSelectAll();

protected:
    explicit CRegionDialog(QWidget *parent);
    // After the form is built: the grid in the place holder's geometry, the
    // swatch's colour and the buttons.
    void setUp(CMotionDetectArea *grid, QLabel *place, QLabel *swatch, QToolButton *ok, QToolButton *cancel,
               QToolButton *selectAll);
    void updateGridFromRegion();
    void showEvent(QShowEvent *event) override;

private:
    // The columns a 32-bit mask can hold.
    int maskColumns() const;

    int m_rows = 0;
    int m_cols = 0;
    uint32_t m_masks[MaxRows] = {};
    CMotionDetectArea *m_grid = nullptr;
};
