/*
 * Edits a working copy of the perimeter block, m_rule, and has the label draw it. A load or a
 * button changes m_rule and then calls redraw(), which makes the label start again from the block.
 * Mouse drags live in the label until lineRule() or areaRule() brings them back, so code that
 * wants to keep them must fetch them before it redraws. The radios choose the kind of rule,
 * storeKind() turns them into the two switches, and OK collects the last drags before signalling
 * the page.
 */
#include "CRegulationPainting.h"

#include "CRegulationPaintMyLabel.h"
#include "CSkinManager.h"
#include "ConfigRecord.h"
#include "RulePicture.h"
#include "ui_CRegulationPainting.h"

#include <QGuiApplication>
#include <QScreen>

#include <utility>

CRegulationPainting::CRegulationPainting(QWidget *parent)
    : CBoxDialog(parent), m_ui(new Ui::CRegulationPainting), m_rule(BlockSize, '\0')
{
    setObjectName(QStringLiteral("BoxDialog_RregulationPainting"));
    setWindowTitle(tr("Regulation Painting"));
    m_ui->setupUi(this);
    m_ui->labelVideo->setStyleSheet(QStringLiteral("background-color:rgb(255, 255, 255)"));
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect desk = screen->geometry();
        move((desk.width() - width()) / 2, (desk.height() - height()) / 2);
    }
    struct Button
    {
        QToolButton *button;
        const char *icon;
        void (CRegulationPainting::*slot)();
        bool line;
    };
    const Button buttons[] = {
        {m_ui->toolButton_1, "banLeft", &CRegulationPainting::onUpdateLineForbidDirectionL, true},
        {m_ui->toolButton_2, "banRight", &CRegulationPainting::onUpdateLineForbidDirectionR, true},
        {m_ui->toolButton_3, "banDouble", &CRegulationPainting::onUpdateLineForbidDirectionD, true},
        {m_ui->toolButton_4, "selectSide3", &CRegulationPainting::onDrawPolygonShape3, false},
        {m_ui->toolButton_5, "selectSide4", &CRegulationPainting::onDrawPolygonShape4, false},
        {m_ui->toolButton_6, "selectSide5", &CRegulationPainting::onDrawPolygonShape5, false},
        {m_ui->toolButton_7, "selectSide6", &CRegulationPainting::onDrawPolygonShape6, false},
        {m_ui->toolButton_8, "selectSide7", &CRegulationPainting::onDrawPolygonShape7, false},
        {m_ui->toolButton_9, "selectSide8", &CRegulationPainting::onDrawPolygonShape8, false},
        {m_ui->toolButton_10, "rect1", &CRegulationPainting::onUpdateRectForbidDirectionR, false},
        {m_ui->toolButton_11, "rect2", &CRegulationPainting::onUpdateRectForbidDirectionL, false},
        {m_ui->toolButton_12, "rect3", &CRegulationPainting::onUpdateRectForbidDirectionD, false},
    };
    for (const Button &b : buttons) {
        b.button->setIcon(QIcon(CSkinManager::skinPath() + QStringLiteral("/icons/%1.bmp").arg(b.icon)));
        connect(b.button, &QToolButton::clicked, this, b.slot);
        (b.line ? m_lineButtons : m_areaButtons).append(b.button);
    }
    m_ui->labelVideo->clear();
    // clicked comes from the user and not from setChecked(), so setRuleData can set the radios
    // without running these slots. They would otherwise replace the loaded shape with the default
    // of the chosen kind.
    connect(m_ui->radioButtonCordon, &QRadioButton::clicked, this, &CRegulationPainting::onChangedCordonStatus);
    connect(m_ui->radioButtonalertArea, &QRadioButton::clicked, this, &CRegulationPainting::onChangedAlertAreaStatus);
    connect(m_ui->pushButtonOK, &QPushButton::clicked, this, &CRegulationPainting::onButtonOK);
    connect(m_ui->pushButtonClear, &QPushButton::clicked, this, &CRegulationPainting::onButtonClear);
    connect(m_ui->pushButtonCancel, &QPushButton::clicked, this, &CRegulationPainting::onButtonCancel);
    connect(this, &CRegulationPainting::updateCapturePic, this, &CRegulationPainting::onUpdateCapturePic);
    m_ui->pushButtonOK->setObjectName(QStringLiteral("NormalControlButton"));
    m_ui->pushButtonCancel->setObjectName(QStringLiteral("NormalControlButton"));
}

CRegulationPainting::~CRegulationPainting()
{
    delete m_ui;
}

CRegulationPaintMyLabel *CRegulationPainting::drawing() const
{
    return m_ui->labelVideo;
}

void CRegulationPainting::paintEvent(QPaintEvent *event)
{
    paintTitle(*this, titleLook(), tr("Regulation Painting"));
    QDialog::paintEvent(event);
}

// The block is passed writable: the label may raise a negative area direction to 0 in m_rule
// itself. Corners dragged but not yet fetched are lost here.
void CRegulationPainting::redraw()
{
    m_ui->labelVideo->setPaintData(m_picture, m_ui->labelVideo->geometry(), m_rule.data());
}

void CRegulationPainting::showKind(bool area)
{
    for (QToolButton *b : std::as_const(m_lineButtons))
        b->setVisible(!area);
    for (QToolButton *b : std::as_const(m_areaButtons))
        b->setVisible(area);
    m_ui->pushButtonClear->hide();
}

// A null block keeps the rule loaded before. Otherwise exactly BlockSize bytes are read, so the
// caller's buffer must hold at least 268.
void CRegulationPainting::setRuleData(const char *block)
{
    m_ui->labelVideo->setStyleSheet(QStringLiteral("background-color:rgb(255, 255, 255)"));
    if (!block)
        return;
    // The label may still hold the tripwire of an earlier load; while this is false, lineDirection
    // does not copy that over the new block.
    m_lineTouched = false;
    m_rule = QByteArray(block, BlockSize);
    ConfigRecord r(m_rule.data(), BlockSize);
    // The area wins when both switches are set. LineOn has to be cleared for it, because the label
    // draws the tripwire whenever that switch is not 0.
    if (r.int32(AreaOn) == 1) {
        m_ui->radioButtonalertArea->setChecked(true);
        m_ui->radioButtonCordon->setChecked(false);
        // The area is the rule shown and drawn; OK stores it so.
        r.setInt32(LineOn, 0);
        showKind(true);
        // Kept apart from m_rule, which the shape buttons overwrite. After loading five corners,
        // choosing three and then five again brings these points back.
        m_loadedCount = r.count(AreaCount, 8);
        for (int i = 0; i < 8; ++i)
            m_loaded[i] = i < m_loadedCount ? QPoint(int16_t(r.uint16(AreaCorners + 4 * size_t(i))),
                                                     int16_t(r.uint16(AreaCorners + 4 * size_t(i) + 2)))
                                            : QPoint();
        drawPolygonShape(m_loadedCount);
        return;
    }
    m_ui->radioButtonCordon->setChecked(true);
    m_ui->radioButtonalertArea->setChecked(false);
    // The tripwire is the rule shown (also for a block with neither switch
    // set) and drawn; OK stores it so.
    r.setInt32(LineOn, 1);
    showKind(false);
    // The side shown is the one the endpoints' order gives; loading never
    // turns a line round.
    if (r.int32(LineDouble) == 1)
        lineDirection(Both, false);
    else if (int16_t(r.uint16(LineStart)) < int16_t(r.uint16(LineEnd)))
        lineDirection(Left, false);
    else
        lineDirection(Right, false);
}

void CRegulationPainting::lineDirection(Side side, bool reorder)
{
    ConfigRecord r(m_rule.data(), BlockSize);
    // What the user dragged since the last choice is kept.
    if (m_lineTouched)
        r.setBytes(Line, m_ui->labelVideo->lineRule());
    // Follows the fetch above because LineDouble, at 104, lies inside the tripwire bytes from 88
    // on and would be overwritten by it.
    r.setInt32(LineDouble, side == Both ? 1 : 0);
    int16_t sx = int16_t(r.uint16(LineStart)), sy = int16_t(r.uint16(LineStart + 2));
    int16_t ex = int16_t(r.uint16(LineEnd)), ey = int16_t(r.uint16(LineEnd + 2));
    if (sx == 0 && ex == 0) {
        // A vertical line through the middle; its one side by the order.
        sx = ex = 4000;
        // Right runs from (4000, 8000) to (4000, 0); Left and Both run from (4000, 0) to (4000,
        // 8000).
        sy = side == Right ? 8000 : 0;
        ey = side == Right ? 0 : 8000;
    } else if (reorder && ((side == Left && sx > ex && sy != ey) || (side == Right && sy <= ey))) {
        // Swapping both coordinates reverses the line's direction but leaves it in the same place
        // on the picture.
        std::swap(sx, ex);
        std::swap(sy, ey);
    }
    r.setUInt16(LineStart, uint16_t(sx));
    r.setUInt16(LineStart + 2, uint16_t(sy));
    r.setUInt16(LineEnd, uint16_t(ex));
    r.setUInt16(LineEnd + 2, uint16_t(ey));
    redraw();
    // The label has now loaded this block's tripwire, so the next call can fetch its ends from
    // there.
    m_lineTouched = true;
}

void CRegulationPainting::onUpdateLineForbidDirectionL()
{
    lineDirection(Left);
}

void CRegulationPainting::onUpdateLineForbidDirectionR()
{
    lineDirection(Right);
}

void CRegulationPainting::onUpdateLineForbidDirectionD()
{
    lineDirection(Both);
}

// The direction, at 28, lies inside the area bytes from 16 to 84, so it is written after the
// label's copy is put back. The label marks 1 from corner 0 to corner 1, 2 the other way and 0 in
// both directions.
void CRegulationPainting::areaDirection(int direction)
{
    ConfigRecord r(m_rule.data(), BlockSize);
    // The corners dragged since the last shape choice stay where they are.
    r.setBytes(Area, m_ui->labelVideo->areaRule());
    r.setInt32(AreaDirection, direction);
    redraw();
}

void CRegulationPainting::onUpdateRectForbidDirectionR()
{
    areaDirection(1);
}

void CRegulationPainting::onUpdateRectForbidDirectionL()
{
    areaDirection(2);
}

void CRegulationPainting::onUpdateRectForbidDirectionD()
{
    areaDirection(0);
}

// Replaces all eight corner slots without fetching the label's corners, so drags are dropped. The
// direction is untouched.
void CRegulationPainting::drawPolygonShape(int corners)
{
    ConfigRecord r(m_rule.data(), BlockSize);
    // A load comes through here with its own count, so even a count of 0 is never given to
    // regularPolygon.
    if (corners == m_loadedCount) {
        // The device's own polygon returns.
        r.setInt32(AreaCount, corners);
        for (int i = 0; i < 8; ++i) {
            r.setUInt16(AreaCorners + 4 * size_t(i), uint16_t(m_loaded[i].x()));
            r.setUInt16(AreaCorners + 4 * size_t(i) + 2, uint16_t(m_loaded[i].y()));
        }
    } else {
        // A regular polygon around the middle of the drawing, converted as
        // every other point is.
        const QList<QPoint> polygon = RuleGeometry::regularPolygon(corners, 270, m_ui->labelVideo->geometry().size());
        r.setInt32(AreaCount, corners);
        // Slots past the polygon are zeroed: a triangle leaves 3 to 7 at (0, 0), with no remains
        // of a larger shape.
        for (int i = 0; i < 8; ++i) {
            const QPoint u = i < polygon.size() ? polygon[i] : QPoint();
            r.setUInt16(AreaCorners + 4 * size_t(i), uint16_t(u.x()));
            r.setUInt16(AreaCorners + 4 * size_t(i) + 2, uint16_t(u.y()));
        }
    }
    redraw();
}

// When the kind changes this must come before the redraw, since the label picks its shape from
// LineOn.
void CRegulationPainting::storeKind()
{
    ConfigRecord r(m_rule.data(), BlockSize);
    r.setInt32(AreaOn, m_ui->radioButtonalertArea->isChecked() ? 1 : 0);
    r.setInt32(LineOn, m_ui->radioButtonCordon->isChecked() ? 1 : 0);
}

void CRegulationPainting::onChangedCordonStatus()
{
    m_ui->radioButtonCordon->setEnabled(true);
    showKind(false);
    storeKind();
    // Changing to the tripwire picks the Left side, so LineDouble becomes 0.
    onUpdateLineForbidDirectionL();
}

void CRegulationPainting::onChangedAlertAreaStatus()
{
    m_ui->radioButtonalertArea->setEnabled(true);
    showKind(true);
    storeKind();
    onDrawPolygonShape4();
}

// Only the kind in force is fetched, as the label's corners belong to that one; the other rule
// stays as m_rule has it. The signal comes last, because the page reads ruleData() on receiving it
// and must find the finished block.
void CRegulationPainting::onButtonOK()
{
    storeKind();
    ConfigRecord r(m_rule.data(), BlockSize);
    if (r.int32(LineOn) != 0)
        r.setBytes(Line, m_ui->labelVideo->lineRule());
    else if (r.int32(AreaOn) != 0)
        r.setBytes(Area, m_ui->labelVideo->areaRule());
    accept();
    emit getStrRulePea();
}

// m_rule keeps its edits and is replaced by the next setRuleData. The empty path turns the label
// back into a plain one that draws no rule.
void CRegulationPainting::onButtonCancel()
{
    m_picture.clear();
    m_ui->labelVideo->setPaintData(m_picture, m_ui->labelVideo->geometry(), nullptr);
    m_ui->labelVideo->setStyleSheet(QString());
    m_ui->labelVideo->clear();
    reject();
}

// Zeroes coordinates only: four values from 112 to 118 for the tripwire, or sixteen from 52 to 82
// for the area. Corner count, direction and switches stay.
void CRegulationPainting::onButtonClear()
{
    ConfigRecord r(m_rule.data(), BlockSize);
    if (r.int32(LineOn) != 0) {
        for (size_t k = LineStart; k < LineEnd + 4; k += 2)
            r.setUInt16(k, 0);
    } else if (r.int32(AreaOn) != 0) {
        for (size_t k = AreaCorners; k < AreaCorners + 32; k += 2)
            r.setUInt16(k, 0);
    }
    redraw();
}

void CRegulationPainting::onUpdateCapturePic(const QString &strFile)
{
    m_picture = strFile;
    // A picture without a size has no shape to give the drawing.
    if (!RulePicture::fitDrawing(m_ui->labelVideo, strFile))
        return;
    // Lets the dialog settle around the resized drawing first, since redraw() scales the rule by
    // the label's geometry.
    adjustSize();
    redraw();
}
