/*
 * Edits a region held as bit masks through a grid of cells. A derived dialog calls setUp() first,
 * since the picture and the grid updates need m_grid; setRegion() then loads the masks, each
 * showing unpacks them into cells, and OK packs the cells back for getRegion(). Clicks live only
 * in the grid until OK, so the next showing after a cancel drops them.
 */
#include "CRegionDialog.h"

#include "CMotionDetectArea.h"
#include "CSkinManager.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QShowEvent>
#include <QToolButton>

#include <cstring>

CRegionDialog::CRegionDialog(QWidget *parent) : CBoxDialog(parent) {}

void CRegionDialog::setUp(CMotionDetectArea *grid, QLabel *place, QLabel *swatch, QToolButton *ok, QToolButton *cancel,
                          QToolButton *selectAll)
{
    const QColor c = CSkinManager::getColor(34);
    swatch->setStyleSheet(
        QStringLiteral("QLabel{background-color:rgb(%1,%2,%3);}").arg(c.red()).arg(c.green()).arg(c.blue()));
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect desk = screen->geometry();
        move((desk.width() - width()) / 2, (desk.height() - height()) / 2);
    }
    m_grid = grid;
    m_grid->move(place->x(), place->y());
    place->hide();
    connect(ok, &QToolButton::clicked, this, &CRegionDialog::onbtnOK);
    connect(cancel, &QToolButton::clicked, this, &CRegionDialog::onbtnCancel);
    connect(selectAll, &QToolButton::clicked, this, &CRegionDialog::onSelectAll);
    for (QToolButton *b : {ok, cancel, selectAll})
        b->setObjectName(QStringLiteral("NormalControlButton"));
}

void CRegionDialog::setRegion(short nRows, short nCols, const unsigned int *pRegion)
{
    // The row count sizes the copy, 12 rows taking 48 bytes from pRegion, so a count outside 1 to
    // 32 is refused here and the earlier region stays.
    if (pRegion && (nRows < 1 || nRows > MaxRows))
        return;
    std::memset(m_masks, 0, sizeof m_masks);
    if (pRegion)
        std::memcpy(m_masks, pRegion, size_t(nRows) * sizeof(uint32_t));
    m_rows = nRows;
    m_cols = nCols;
}

void CRegionDialog::setPicture(const QString &path)
{
    m_grid->setPicture(path);
}

void CRegionDialog::getRegion(unsigned int *pRegion) const
{
    // Copies all 32 masks whatever the row count, so pRegion needs room for 128 bytes.
    if (pRegion)
        std::memcpy(pRegion, m_masks, sizeof m_masks);
}

int CRegionDialog::maskColumns() const
{
    // A count of 44 columns gives 32 here, as a shift by 32 or more on a 32-bit value is
    // undefined.
    return qBound(0, m_cols, MaskBits);
}

void CRegionDialog::updateGridFromRegion()
{
    // The grid offers only the rows and columns the masks hold: a cell past
    // them could be clicked but never stored.
    const int rows = qBound(0, m_rows, MaxRows);
    m_grid->setGridSize(short(rows), short(maskColumns()));
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < maskColumns(); ++j)
            m_grid->setCellValue(i, j, (m_masks[i] >> j) & 1u);
    m_grid->update();
}

void CRegionDialog::showEvent(QShowEvent *event)
{
    if (event->type() == QEvent::Show)
        updateGridFromRegion();
    CBoxDialog::showEvent(event);
}

void CRegionDialog::onSelectAll()
{
    for (int i = 0; i < m_rows; ++i)
        for (int j = 0; j < m_cols; ++j)
            m_grid->setCellValue(i, j, 1);
    m_grid->update();
}

void CRegionDialog::onbtnOK()
{
    // Columns past the mask's 32 bits have no bit to go to.
    const int rows = qBound(0, m_rows, MaxRows);
    for (int i = 0; i < rows; ++i) {
        // Cells 0 and 2 selected give 1 | 4 = 5. Masks past the last row keep the zeros from
        // setRegion().
        uint32_t mask = 0;
        for (int j = 0; j < maskColumns(); ++j)
            if (m_grid->cellValue(i, j))
                mask |= 1u << j;
        m_masks[i] = mask;
    }
    accept();
}

void CRegionDialog::onbtnCancel()
{
    reject();
}
