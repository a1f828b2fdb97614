/*
 * Edits one detection rule over a snapshot, either a line with a direction or a polygon of up to
 * eight corners with a direction. setRuleData loads a working copy, m_rule, and a second copy,
 * m_saved, for Cancel; the ability record decides which controls are offered. The direction and
 * shape methods write the working copy and pass it to the label with redraw. Dragging happens in
 * the label, so its geometry must be read back with lineRule or areaRule before it counts. OK does
 * that for the chosen kind, and then signals.
 */
#include "CPeaInHumanPed.h"

#include "CPeaInHumanPedLabel.h"
#include "CSkinManager.h"
#include "ConfigRecord.h"
#include "RuleButtonIcons.h"
#include "RuleGeometry.h"
#include "RulePicture.h"
#include "ui_CPeaInHumanPed.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

// Ability record: the display boxes, the two kinds, and the masks of the
// polygons, the line sides and the area directions.
constexpr size_t ShowRuleOffer = 0, TracesOffer = 1, AreaOffer = 3, LineOffer = 4, PolygonMask = 16, LineMask = 24,
                 AreaMask = 32;

} // namespace

// Both rule copies and the ability record start zero-filled at full size, so reading at their
// offsets is valid before the first setRuleData.
CPeaInHumanPed::CPeaInHumanPed(QWidget *parent)
    : CBoxDialog(parent), m_ui(new Ui::CPeaInHumanPed), m_rule(RuleSize, '\0'), m_saved(RuleSize, '\0'),
      m_ability(AbilitySize, '\0')
{
    setObjectName(QStringLiteral("BoxDialog_RregulationPainting"));
    setWindowTitle(tr("Human face detection"));
    m_ui->setupUi(this);
    m_ui->labelVideo->setStyleSheet(QStringLiteral("background-color:rgb(255, 255, 255)"));
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        // Centres the dialog: 800 by 600 on a screen of 1920 by 1080 goes to 560, 240.
        const QRect desk = screen->geometry();
        move((desk.width() - width()) / 2, (desk.height() - height()) / 2);
    }
    // The index has a meaning for the rest of the class: 0 to 2 are line directions, 3 to 8 the
    // polygon with that many corners, 9 to 11 area directions.
    QToolButton *const buttons[12] = {m_ui->toolButton_1,  m_ui->toolButton_2,  m_ui->toolButton_3,
                                      m_ui->toolButton_4,  m_ui->toolButton_5,  m_ui->toolButton_6,
                                      m_ui->toolButton_7,  m_ui->toolButton_8,  m_ui->toolButton_9,
                                      m_ui->toolButton_10, m_ui->toolButton_11, m_ui->toolButton_12};
    // Must stay in step with the buttons above and the mask bits. Note that the line directions
    // run L, R, D and the area directions R, L, D.
    void (CPeaInHumanPed::*const handlers[12])() = {
        &CPeaInHumanPed::onUpdateLineForbidDirectionL, &CPeaInHumanPed::onUpdateLineForbidDirectionR,
        &CPeaInHumanPed::onUpdateLineForbidDirectionD, &CPeaInHumanPed::onDrawPolygonShape3,
        &CPeaInHumanPed::onDrawPolygonShape4,          &CPeaInHumanPed::onDrawPolygonShape5,
        &CPeaInHumanPed::onDrawPolygonShape6,          &CPeaInHumanPed::onDrawPolygonShape7,
        &CPeaInHumanPed::onDrawPolygonShape8,          &CPeaInHumanPed::onUpdateRectForbidDirectionR,
        &CPeaInHumanPed::onUpdateRectForbidDirectionL, &CPeaInHumanPed::onUpdateRectForbidDirectionD};
    for (int k = 0; k < 12; ++k) {
        m_buttons[k] = buttons[k];
        buttons[k]->setIcon(
            QIcon(CSkinManager::skinPath() + QStringLiteral("/icons/%1.bmp").arg(RuleButtonIcons::Names[k])));
        connect(buttons[k], &QToolButton::clicked, this, handlers[k]);
    }
    m_ui->labelVideo->clear();
    connect(m_ui->radioButtonCordon, &QRadioButton::clicked, this, &CPeaInHumanPed::onChangedCordonStatus);
    connect(m_ui->radioButtonalertArea, &QRadioButton::clicked, this, &CPeaInHumanPed::onChangedAlertAreaStatus);
    connect(m_ui->pushButtonOK, &QPushButton::clicked, this, &CPeaInHumanPed::onButtonOK);
    connect(m_ui->pushButtonClear, &QPushButton::clicked, this, &CPeaInHumanPed::onButtonClear);
    connect(m_ui->pushButtonCancel, &QPushButton::clicked, this, &CPeaInHumanPed::onButtonCancel);
    m_ui->pushButtonOK->setObjectName(QStringLiteral("NormalControlButton"));
    m_ui->pushButtonCancel->setObjectName(QStringLiteral("NormalControlButton"));
}

CPeaInHumanPed::~CPeaInHumanPed()
{
    delete m_ui;
}

CPeaInHumanPedLabel *CPeaInHumanPed::drawing() const
{
    return m_ui->labelVideo;
}

void CPeaInHumanPed::paintEvent(QPaintEvent *event)
{
    paintTitle(*this, titleLook(), tr("Regulation Painting"));
    // Naming QDialog directly passes over any paintEvent of CBoxDialog.
    QDialog::paintEvent(event);
}

bool CPeaInHumanPed::ability(size_t offset) const
{
    return ConfigRecord(const_cast<char *>(m_ability.constData()), AbilitySize).uint8(offset) != 0;
}

int CPeaInHumanPed::abilityMask(size_t offset) const
{
    return ConfigRecord(const_cast<char *>(m_ability.constData()), AbilitySize).int32(offset);
}

void CPeaInHumanPed::redraw()
{
    // The label gets the rule from RuleOn onwards, not from the start of the record.
    m_ui->labelVideo->setPaintData(m_picture, m_ui->labelVideo->geometry(), m_rule.data() + RuleOn);
}

void CPeaInHumanPed::showLineButtons()
{
    const bool line = ability(LineOffer);
    // Bit k offers button k: a mask of 5 shows buttons 0 and 2 and hides button 1.
    for (int k = 0; k < 3; ++k)
        m_buttons[k]->setVisible(line && (abilityMask(LineMask) >> k & 1));
    for (int k = 3; k < 12; ++k)
        m_buttons[k]->hide();
}

void CPeaInHumanPed::showAreaButtons()
{
    const bool area = ability(AreaOffer);
    for (int k = 0; k < 3; ++k)
        m_buttons[k]->hide();
    // Bit n of the polygon mask offers the polygon of n corners.
    for (int n = 3; n <= 8; ++n)
        m_buttons[n]->setVisible(area && (abilityMask(PolygonMask) >> n & 1));
    // Here the bits count from 0, unlike the polygon mask: bit 0 belongs to button 9, bit 2 to
    // button 11.
    for (int k = 0; k < 3; ++k)
        m_buttons[9 + k]->setVisible(area && (abilityMask(AreaMask) >> k & 1));
}

// Loads a rule and sets up the controls for its kind. A null rule leaves the previous one in
// place; null abilities count as all zero, so nothing optional is offered.
void CPeaInHumanPed::setRuleData(const char *rule, const char *abilities)
{
    m_ui->labelVideo->setStyleSheet(QStringLiteral("background-color:rgb(255, 255, 255)"));
    if (!rule)
        return;
    // Reset before lineDirection runs below; otherwise the label's line from the previous rule
    // would overwrite the one just loaded.
    m_lineTouched = false;
    m_rule = QByteArray(rule, RuleSize);
    // Saved before Kind is normalised or a default line filled in, so Cancel returns to the exact
    // bytes received.
    m_saved = m_rule;
    m_ability = abilities ? QByteArray(abilities, AbilitySize) : QByteArray(AbilitySize, '\0');
    m_ui->radioButtonCordon->setVisible(ability(LineOffer));
    m_ui->radioButtonalertArea->setVisible(ability(AreaOffer));
    // Must come after the copy to m_saved: the two arrays share their bytes until data() separates
    // them, and writes through r then leave m_saved alone.
    ConfigRecord r(m_rule.data(), RuleSize);
    if (r.int32(Kind) == 1) {
        // At most the 8 corners the record holds.
        m_loadedCount = r.count(AreaCount, 8);
        m_ui->radioButtonalertArea->setChecked(true);
        m_ui->radioButtonCordon->setChecked(false);
        showAreaButtons();
        // Shown whatever the mask says, so this has to follow showAreaButtons, which may hide it.
        m_buttons[11]->show();
        m_ui->pushButtonClear->hide();
        for (int i = 0; i < 8; ++i)
            m_loaded[i] = i < m_loadedCount ? QPoint(int16_t(r.uint16(AreaCorners + 4 * size_t(i))),
                                                     int16_t(r.uint16(AreaCorners + 4 * size_t(i) + 2)))
                                            : QPoint();
        // The count equals m_loadedCount, so this draws the loaded corners rather than a regular
        // polygon.
        drawPolygonShape(m_loadedCount);
    } else {
        m_ui->radioButtonCordon->setChecked(true);
        m_ui->radioButtonalertArea->setChecked(false);
        // Any kind but the area is shown, drawn and confirmed as the
        // tripwire.
        r.setInt32(Kind, 0);
        showLineButtons();
        recordLineDirection();
    }
    m_ui->checkBoxTraces->setVisible(ability(TracesOffer));
    m_ui->checkBoxRegulation->setVisible(ability(ShowRuleOffer));
    m_ui->checkBoxTraces->setChecked(r.int32(Traces) != 0);
    m_ui->checkBoxRegulation->setChecked(r.int32(ShowRule) != 0);
}

void CPeaInHumanPed::recordLineDirection()
{
    // Directions 0 and 2 pass through and any other value becomes 1, so a stored 3 is rewritten as
    // 1.
    const int d = ConfigRecord(m_rule.data(), RuleSize).int32(LineDirection);
    lineDirection(d == 2 || d == 0 ? d : 1);
}

// Sets the direction of the line and redraws it. The flag m_lineTouched says whether the label
// already holds this rule's line: it is false on the first call after loading, so the loaded line
// is used, and true later, so dragged ends are fetched first.
void CPeaInHumanPed::lineDirection(int direction)
{
    ConfigRecord r(m_rule.data(), RuleSize);
    // What the user dragged since the last choice is kept.
    if (m_lineTouched)
        r.setBytes(Line, m_ui->labelVideo->lineRule());
    r.setInt32(LineDirection, direction);
    // The line counts as unset when both x values are 0. Directions 0 and 2 then get a line from
    // (4000, 0) to (4000, 8000), and direction 1 the same line with its ends swapped.
    if (r.uint16(LineStart) == 0 && r.uint16(LineEnd) == 0) {
        // A vertical line through the middle; "R" runs upward, so every
        // default shows its mark on the left.
        const bool up = direction == 1;
        r.setUInt16(LineStart, 4000);
        r.setUInt16(LineStart + 2, up ? 8000 : 0);
        r.setUInt16(LineEnd, 4000);
        r.setUInt16(LineEnd + 2, up ? 0 : 8000);
    }
    redraw();
    // Set after redraw, when the label has received the line and can be asked for it.
    m_lineTouched = true;
}

void CPeaInHumanPed::areaDirection(int direction)
{
    ConfigRecord r(m_rule.data(), RuleSize);
    // The corners dragged since the last shape choice stay where they are.
    r.setBytes(Area, m_ui->labelVideo->areaRule());
    // Written after the label's bytes, so the new choice is the one that stays.
    r.setInt32(AreaDirection, direction);
    redraw();
}

// Replaces the polygon, dropping corners dragged so far. With four corners loaded, asking for 4
// brings those back and asking for 5 gives a regular pentagon sized to the label.
void CPeaInHumanPed::drawPolygonShape(int corners)
{
    ConfigRecord r(m_rule.data(), RuleSize);
    QPoint points[8];
    if (corners == m_loadedCount) {
        // The device's own polygon returns.
        std::copy(std::begin(m_loaded), std::end(m_loaded), points);
    } else {
        const QList<QPoint> polygon = RuleGeometry::regularPolygon(corners, 270, m_ui->labelVideo->geometry().size());
        for (int i = 0; i < polygon.size() && i < 8; ++i)
            points[i] = polygon[i];
    }
    r.setInt32(AreaCount, corners);
    // All eight places are written, so going from 8 corners to 3 leaves zeros in the last five. A
    // coordinate of -1 is stored as 65535, which setRuleData turns back into -1 through int16_t.
    for (int i = 0; i < 8; ++i) {
        r.setUInt16(AreaCorners + 4 * size_t(i), uint16_t(points[i].x()));
        r.setUInt16(AreaCorners + 4 * size_t(i) + 2, uint16_t(points[i].y()));
    }
    redraw();
}

void CPeaInHumanPed::storeKind()
{
    ConfigRecord r(m_rule.data(), RuleSize);
    if (m_ui->radioButtonCordon->isChecked())
        r.setInt32(Kind, 0);
    else if (m_ui->radioButtonalertArea->isChecked())
        r.setInt32(Kind, 1);
}

void CPeaInHumanPed::onChangedCordonStatus()
{
    m_ui->radioButtonCordon->setEnabled(true);
    showLineButtons();
    m_ui->pushButtonClear->hide();
    // The kind goes in before recordLineDirection redraws, so the drawing is made from a rule of
    // the new kind.
    storeKind();
    recordLineDirection();
}

void CPeaInHumanPed::onChangedAlertAreaStatus()
{
    m_ui->radioButtonalertArea->setEnabled(true);
    showAreaButtons();
    m_ui->pushButtonClear->hide();
    // Stored before the redraw, as for the line. A shape picked earlier is not remembered: with
    // four corners loaded and six chosen, coming back here shows the four.
    storeKind();
    // The loaded polygon returns; none when the device had no corners.
    drawPolygonShape(m_loadedCount);
}

void CPeaInHumanPed::onButtonOK()
{
    ConfigRecord r(m_rule.data(), RuleSize);
    const bool line = m_ui->radioButtonCordon->isChecked();
    const bool area = !line && m_ui->radioButtonalertArea->isChecked();
    if (line || area) {
        r.setUInt8(RuleOn, 1);
        r.setInt32(Kind, line ? 0 : 1);
    }
    // Only the chosen kind is read back from the label; the other one keeps what the working copy
    // holds.
    if (line)
        r.setBytes(Line, m_ui->labelVideo->lineRule());
    else if (area)
        r.setBytes(Area, m_ui->labelVideo->areaRule());
    r.setInt32(Traces, m_ui->checkBoxTraces->isChecked() ? 1 : 0);
    r.setInt32(ShowRule, m_ui->checkBoxRegulation->isChecked() ? 1 : 0);
    // From here on Cancel returns to this rule. It is set before the dialog closes and the signal
    // goes out, so receivers meet a finished state.
    m_saved = m_rule;
    accept();
    emit getStrRulePea();
}

void CPeaInHumanPed::onButtonCancel()
{
    // What was drawn since the last load or OK is dropped.
    m_rule = m_saved;
    m_picture.clear();
    // No rule is passed here, unlike in redraw, so the label is given neither picture nor drawing.
    // The white background removed below returns with the next setRuleData.
    m_ui->labelVideo->setPaintData(m_picture, m_ui->labelVideo->geometry(), nullptr);
    m_ui->labelVideo->setStyleSheet(QString());
    m_ui->labelVideo->clear();
    reject();
}

void CPeaInHumanPed::onButtonClear()
{
    ConfigRecord r(m_rule.data(), RuleSize);
    // Zeroes the points of the current kind, two bytes at a time. The 32 bytes of corners are
    // eight pairs of x and y; the corner count and the direction stay.
    const int kind = r.int32(Kind);
    if (kind == 0)
        for (size_t k = LineStart; k < LineEnd + 4; k += 2)
            r.setUInt16(k, 0);
    else if (kind == 1)
        for (size_t k = AreaCorners; k < AreaCorners + 32; k += 2)
            r.setUInt16(k, 0);
    redraw();
}

void CPeaInHumanPed::onUpdateCapturePic(const QString &strFile)
{
    // Kept even if the fitting below fails, so a later redraw uses the new path.
    m_picture = strFile;
    // A picture without a size has no shape to give the drawing.
    if (!RulePicture::fitDrawing(m_ui->labelVideo, strFile))
        return;
    // Resize first: redraw passes on the label's geometry, which has to be the fitted one.
    adjustSize();
    redraw();
}
