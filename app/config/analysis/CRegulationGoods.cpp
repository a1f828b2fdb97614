/*
 * Edits the object rule block, in which three kinds each have an enable word and a region of their
 * own. m_rule is the copy of the whole block and m_region a working copy of one kind's region,
 * filled by takeRegion() and shown by redraw(). Shape buttons change only m_region; onButtonOK()
 * takes the polygon from the drawing and writes it into the chosen kind's region of m_rule.
 * m_loaded and m_loadedCount remember that kind's polygon as it was taken, so it can be brought
 * back after another shape was tried.
 */
#include "CRegulationGoods.h"

#include "CRuleGoodsMyLabel.h"
#include "CSkinManager.h"
#include "ConfigRecord.h"
#include "RuleGeometry.h"
#include "RulePicture.h"
#include "ui_CRegulationGoods.h"

#include <QGuiApplication>
#include <QScreen>

CRegulationGoods::CRegulationGoods(QWidget *parent)
    : CBoxDialog(parent), m_ui(new Ui::CRegulationGoods), m_rule(BlockSize, '\0'),
      m_region(CRuleGoodsMyLabel::RegionSize, '\0')
{
    setObjectName(QStringLiteral("BoxDialog_RegulationGoods"));
    setWindowTitle(tr("Regulation Goods"));
    m_ui->setupUi(this);
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect desk = screen->geometry();
        move((desk.width() - width()) / 2, (desk.height() - height()) / 2);
    }
    m_radios[0] = m_ui->radioButtonGoodsStrabded;
    m_radios[1] = m_ui->radioButtonMoveStolen;
    m_radios[2] = m_ui->radioButtonIllegalPark;
    const QList<QToolButton *> tools = {m_ui->toolButton4, m_ui->toolButton5, m_ui->toolButton6, m_ui->toolButton7,
                                        m_ui->toolButton8};
    void (CRegulationGoods::*const shapes[])() = {
        &CRegulationGoods::onDrawPolygonShape4, &CRegulationGoods::onDrawPolygonShape5,
        &CRegulationGoods::onDrawPolygonShape6, &CRegulationGoods::onDrawPolygonShape7,
        &CRegulationGoods::onDrawPolygonShape8};
    // tools and shapes run in step, index i standing for i + 4 corners: index 0 has the icon
    // selectSide4.bmp and draws four corners. A new shape needs its place in both lists.
    for (int i = 0; i < tools.size(); ++i) {
        tools[i]->setIcon(QIcon(CSkinManager::skinPath() + QStringLiteral("/icons/selectSide%1.bmp").arg(i + 4)));
        connect(tools[i], &QToolButton::clicked, this, shapes[i]);
    }
    connect(m_ui->pushButton_OK, &QPushButton::clicked, this, &CRegulationGoods::onButtonOK);
    connect(m_ui->pushButton_Clear, &QPushButton::clicked, this, &CRegulationGoods::onButtonClear);
    connect(m_ui->pushButton_Cancel, &QPushButton::clicked, this, &CRegulationGoods::onButtonCancel);
    connect(m_ui->radioButtonGoodsStrabded, &QRadioButton::clicked, this,
            &CRegulationGoods::onChangedGoodsStrabdedStatus);
    connect(m_ui->radioButtonMoveStolen, &QRadioButton::clicked, this, &CRegulationGoods::onChangedMoveStolenStatus);
    connect(m_ui->radioButtonIllegalPark, &QRadioButton::clicked, this, &CRegulationGoods::onChangedIllegalParkStatus);
    // Queued, so the slot runs from the event loop after the code that emitted the signal has
    // moved on.
    connect(this, &CRegulationGoods::updateCapturePic, this, &CRegulationGoods::onUpdateGoodsCapturePic,
            Qt::QueuedConnection);
    for (QPushButton *b : {m_ui->pushButton_OK, m_ui->pushButton_Clear, m_ui->pushButton_Cancel})
        b->setObjectName(QStringLiteral("NormalControlButton"));
    // Hidden until setRuleData() decides whether this kind is offered.
    m_ui->radioButtonIllegalPark->hide();
    m_ui->pushButton_Clear->hide();
}

CRegulationGoods::~CRegulationGoods()
{
    delete m_ui;
}

CRuleGoodsMyLabel *CRegulationGoods::drawing() const
{
    return m_ui->LabelVideoGoods;
}

// The index is the kind number used by kindOn() and region(), so m_radios must stay in the block's
// order.
int CRegulationGoods::chosenKind() const
{
    for (int k = 0; k < Kinds; ++k)
        if (m_radios[k]->isChecked())
            return k;
    return -1;
}

void CRegulationGoods::paintEvent(QPaintEvent *event)
{
    paintTitle(*this, titleLook(), tr("Regulation Goods"));
    QDialog::paintEvent(event);
}

void CRegulationGoods::redraw()
{
    m_ui->LabelVideoGoods->setPaintData(m_picture, m_ui->LabelVideoGoods->geometry(), m_region.constData());
}

// Kind 1 has its enable word at 12 + 744 = 756 and its region at 760. Within the region, corner i
// is at 36 + 4 * i as signed 16-bit x and y, so corner 2 has x at 44 and y at 46. Places past the
// count become zero points.
void CRegulationGoods::takeRegion(int k)
{
    m_region = m_rule.mid(int(region(k)), CRuleGoodsMyLabel::RegionSize);
    const ConfigRecord r(m_region.data(), size_t(m_region.size()));
    m_loadedCount = r.count(RegionCount, 8);
    for (int i = 0; i < 8; ++i)
        m_loaded[i] = i < m_loadedCount ? QPoint(int16_t(r.uint16(RegionCorners + 4 * size_t(i))),
                                                 int16_t(r.uint16(RegionCorners + 4 * size_t(i) + 2)))
                                        : QPoint();
}

void CRegulationGoods::setRuleData(const char *block, int objectKinds)
{
    if (!block)
        return;
    m_rule = QByteArray(block, BlockSize);
    const ConfigRecord r(m_rule.data(), BlockSize);
    m_ui->radioButtonIllegalPark->setVisible(objectKinds >= 4 || r.int32(kindOn(2)) != 0);
    // The first kind that is on is the one shown and edited.
    int shown = -1;
    for (int k = 0; k < Kinds && shown < 0; ++k)
        if (r.int32(kindOn(k)) != 0)
            shown = k;
    // Exclusive radios cannot all be unchecked once one was checked.
    for (QRadioButton *b : m_radios)
        b->setAutoExclusive(false);
    // setChecked() does not emit clicked(), the signal the radios are connected to, so
    // chooseKind() does not run during the load.
    for (int k = 0; k < Kinds; ++k)
        m_radios[k]->setChecked(k == shown);
    for (QRadioButton *b : m_radios)
        b->setAutoExclusive(true);
    if (shown < 0) {
        // Nothing on: nothing drawn until the user picks a kind.
        m_region.fill('\0');
        m_loadedCount = 0;
        redraw();
        return;
    }
    takeRegion(shown);
    // Passing the count just loaded makes drawPolygonShape() take the stored corners, not a
    // regular shape.
    drawPolygonShape(m_loadedCount);
}

// The region is read again from m_rule, so changes to the polygon shown before are dropped unless
// OK saved them, and the other kinds' polygons stay untouched.
void CRegulationGoods::chooseKind(int k)
{
    m_radios[k]->setEnabled(true);
    takeRegion(k);
    drawPolygonShape(m_loadedCount);
}

void CRegulationGoods::drawPolygonShape(int corners)
{
    ConfigRecord r(m_region.data(), size_t(m_region.size()));
    QList<QPoint> polygon;
    // With five corners loaded, the button for 5 restores them, while the button for 6 starts a
    // regular hexagon made for the drawing's size.
    if (corners == m_loadedCount) {
        // The kind's own polygon returns.
        for (const QPoint &p : m_loaded)
            polygon << p;
    } else {
        polygon = RuleGeometry::regularPolygon(corners, 180, m_ui->LabelVideoGoods->geometry().size());
    }
    r.setInt32(RegionCount, corners);
    // All eight places are written, so a change from 8 corners to 4 leaves no old corners behind
    // the count. The casts keep the bits of negative coordinates, which takeRegion() reads back as
    // signed.
    for (int i = 0; i < 8; ++i) {
        const QPoint u = i < polygon.size() ? polygon[i] : QPoint();
        r.setUInt16(RegionCorners + 4 * size_t(i), uint16_t(u.x()));
        r.setUInt16(RegionCorners + 4 * size_t(i) + 2, uint16_t(u.y()));
    }
    redraw();
}

void CRegulationGoods::onButtonClear()
{
    ConfigRecord r(m_region.data(), size_t(m_region.size()));
    // 32 bytes are eight corners of 4 bytes. The count and m_loaded stay, so the shape button for
    // the loaded count can bring the polygon back.
    for (size_t k = RegionCorners; k < RegionCorners + 32; k += 2)
        r.setUInt16(k, 0);
    redraw();
}

void CRegulationGoods::onButtonOK()
{
    ConfigRecord r(m_rule.data(), BlockSize);
    const int chosen = chosenKind();
    // At most one kind is left on, and with none chosen all three are switched off.
    for (int k = 0; k < Kinds; ++k)
        r.setInt32(kindOn(k), k == chosen ? 1 : 0);
    // The drawing receives m_region as constant data, so its polygon is fetched from it here. The
    // region's bytes before PolygonOffset stay as loaded.
    if (chosen >= 0)
        r.setBytes(region(chosen) + CRuleGoodsMyLabel::PolygonOffset, m_ui->LabelVideoGoods->polygonBlock());
    accept();
    emit getStrPuleOSC();
}

// Only setRuleData() and onButtonOK() write m_rule, so there is nothing to undo here.
void CRegulationGoods::onButtonCancel()
{
    emit returnToMainPanel();
    reject();
}

void CRegulationGoods::onUpdateGoodsCapturePic(const QString &strFile)
{
    m_picture = strFile;
    // A picture without a size has no shape to give the drawing.
    if (!RulePicture::fitDrawing(m_ui->LabelVideoGoods, strFile))
        return;
    // The resize comes before redraw(), which passes on the drawing's current geometry.
    adjustSize();
    redraw();
}
