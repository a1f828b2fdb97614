/*
 * Lays out picture buttons according to the fisheye kind and packs each button's mount and shape
 * into one group id. A click is unpacked from that id, stored and checked through setState, then
 * emitted as a pair. The constructor uses setState too, so the buttons must exist before it is
 * called.
 */
#include "CVRToolWidget.h"

#include "CSkinManager.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QPainter>
#include <QToolButton>

namespace {
// The position in this table is the shape number; it selects the picture and tooltip and becomes
// part of the button id, so reordering entries changes what the buttons mean.
const char *const ShapeNames[] = {"Ball",         "Ball_Hat", "Ball_Bowl",  "Cylinder",   "Cylinders", "Rectangle",
                                  "Rectangle_2R", "Grid_4R",  "Grid_1O_5R", "Grid_1L_2R", "Grid_3R"};
constexpr int ShapeCount = 11;
} // namespace

CVRToolWidget::CVRToolWidget(int fishKind, int mount, int shape, QWidget *parent) : QWidget(parent), m_kind(fishKind)
{
    setObjectName(QStringLiteral("VRtoolWidget"));
    m_layout = new QGridLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_group = new QButtonGroup(this);
    m_group->setExclusive(true);
    connect(m_group, &QButtonGroup::idClicked, this, &CVRToolWidget::onBtnClicked);

    // The ceiling and wall buttons stay outside the group, so its exclusivity does not cover them
    // and setState sets their checks itself.
    if (rowLayout() == 1) {
        m_ceiling = makeButton(QStringLiteral("Ceiling"), tr("Ceiling"));
        m_layout->addWidget(m_ceiling, 0, 0);
        for (int s = 0; s <= 9; ++s)
            addShape(0, s + 1, 0, s);
        m_wall = makeButton(QStringLiteral("Wall"), tr("Wall"));
        m_layout->addWidget(m_wall, 1, 0);
        addShape(1, 1, 1, 0);
        addShape(1, 2, 1, 5);
    } else if (rowLayout() == 2) {
        addShape(0, 0, 4, 0, "Cylinders");
        addShape(0, 1, 4, 3);
        addShape(0, 2, 4, 5);
        addShape(0, 3, 4, 7);
        addShape(0, 4, 4, 10);
    }
    setState(mount, shape);
}

int CVRToolWidget::rowLayout() const
{
    if (m_kind == 1 || m_kind == 2 || m_kind == 4)
        return 1;
    if (m_kind == 3 || m_kind == 5)
        return 2;
    return 0;
}

QToolButton *CVRToolWidget::makeButton(const QString &picture, const QString &tip)
{
    auto *b = new QToolButton(this);
    b->setCheckable(true);
    b->setChecked(false);
    b->setMaximumSize(20, 20);
    b->setToolTip(tip);
    const QString sheet = QStringLiteral(
        "QToolButton{border:0px;background: transparent;border-image:url(%1/Fennic/VR_%2_Normal.png)}"
        "QToolButton:hover{border:0px;background: transparent;border-image:url(%1/Fennic/VR_%2_Select.png)}"
        "QToolButton:press{border:0px;background: transparent;border-image:url(%1/Fennic/VR_%2_Select.png)}"
        "QToolButton:checked{border:0px;background: transparent;border-image:url(%1/Fennic/VR_%2_Select.png);"
        "color:rgb(250,250,250)}");
    // The two-argument form of arg replaces both placeholders in one pass, so a percent sign in
    // the skin path cannot be taken for a placeholder.
    b->setStyleSheet(sheet.arg(CSkinManager::skinPath() + QStringLiteral("/icons"), picture));
    return b;
}

void CVRToolWidget::addShape(int row, int column, int mount, int shape, const char *picture)
{
    const char *name = ShapeNames[shape];
    QToolButton *b = makeButton(QLatin1String(picture ? picture : name), tr(name));
    m_layout->addWidget(b, row, column);
    // Mount 4 with shape 7 gives 4 * 11 + 7 = 51, and onBtnClicked recovers 51 / 11 = 4 and 51 %
    // 11 = 7. This works only while shape stays below ShapeCount.
    m_group->addButton(b, mount * ShapeCount + shape);
}

void CVRToolWidget::setState(int mount, int shape)
{
    m_mount = mount;
    m_shape = shape;
    const int rows = rowLayout();
    if (m_kind == 0) {
        hide();
        return;
    }
    if (rows == 0)
        return;
    if (rows == 1) {
        m_ceiling->setChecked(mount == 0);
        m_wall->setChecked(mount == 1);
    }
    // A pair without a button leaves the group's previous check in place. Checking from code does
    // not emit idClicked, so this cannot loop back into onBtnClicked.
    if (QAbstractButton *b = m_group->button(mount * ShapeCount + shape))
        b->setChecked(true);
}

void CVRToolWidget::setSmallButtons(int mode)
{
    if (mode == m_sizeMode)
        return;
    m_sizeMode = mode;
    const QSize size = mode == 1 ? QSize(10, 10) : QSize(20, 20);
    // Both mount buttons are null unless rowLayout() is 1.
    if (m_ceiling)
        m_ceiling->setFixedSize(size);
    if (m_wall)
        m_wall->setFixedSize(size);
    for (QAbstractButton *b : m_group->buttons())
        b->setFixedSize(size);
}

void CVRToolWidget::onBtnClicked(int id)
{
    if (id < 0)
        return;
    setState(id / ShapeCount, id % ShapeCount);
    emit sig_setVRMountAndShapeType(id / ShapeCount, id % ShapeCount);
}

void CVRToolWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 200));
}
