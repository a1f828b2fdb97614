/*
 * Draws a window's title bar with logo, title text and three system buttons, and turns mouse input
 * on it into window actions. The constructor creates and connects the buttons, initSkin gives them
 * size and icons, and resizeEvent places them by hand. Presses, moves and releases go to m_mover,
 * while button clicks and double clicks end in the minimise, maximise and close handlers.
 */
#include "CTitleBar.h"

#include "CMainIni.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

namespace {

QToolButton *makeSysButton(QWidget *parent, const char *name, const QString &tip)
{
    // The parent owns the button and deletes it, so callers keep a plain pointer.
    auto *b = new QToolButton(parent);
    b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(tip);
    return b;
}

} // namespace

CTitleBar::CTitleBar(QWidget *parent) : QFrame(parent), m_window(parent), m_mover(parent)
{
    m_min = makeSysButton(this, "SysMin", tr("Min"));
    m_max = makeSysButton(this, "SysMax", tr("Max"));
    m_close = makeSysButton(this, "SysClose", tr("Close"));
    connect(m_min, &QToolButton::clicked, this, [this] { onMinimal(); });
    connect(m_max, &QToolButton::clicked, this, [this](bool checked) { onMaxNormal(checked); });
    connect(m_close, &QToolButton::clicked, this, [this] { onClose(); });
    // The buttons are hidden, not left out, so initSkin and resizeEvent can use all three pointers
    // without null checks.
    if (CMainIni::getHasFrame()) {
        m_min->hide();
        m_max->hide();
        m_close->hide();
    }
}

void CTitleBar::initSkin(const QString &skinPath)
{
    setObjectName(QStringLiteral("DlgTitleBar"));
    for (QToolButton *b : {m_min, m_max, m_close})
        b->setFixedSize(m_sysButtonSize);
    m_min->setIcon(QIcon(skinPath + "/buttons/sys_min.png"));
    m_max->setIcon(QIcon(skinPath + "/buttons/sys_max.png"));
    // Only a checkable button reports a changing state in clicked; without this onMaxNormal would
    // receive false on every click.
    m_max->setCheckable(true);
    m_close->setIcon(QIcon(skinPath + "/buttons/sys_cls.png"));
    m_logo = QPixmap(skinPath + "/logos/logo_top2.png");
}

void CTitleBar::setTitleAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

void CTitleBar::setTitleColor(const QColor &color)
{
    m_titleColor = color;
    update();
}

void CTitleBar::setMinButtonHidden(bool hidden)
{
    m_min->setHidden(hidden);
    // Remembered because mouseDoubleClickEvent ignores double clicks while the minimise button is
    // hidden this way.
    m_minHidden = hidden;
}

void CTitleBar::hideMaxButton()
{
    m_max->hide();
}

void CTitleBar::setTitle(const QString &title)
{
    m_title = title;
    if (m_window)
        m_window->setWindowTitle(title);
    update();
}

void CTitleBar::mousePressEvent(QMouseEvent *event)
{
    m_mover.press(event);
    QFrame::mousePressEvent(event);
}

void CTitleBar::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_mover.release();
    QFrame::mouseReleaseEvent(event);
}

void CTitleBar::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && !m_minHidden)
        onMaxNormal(!m_maximized);
    QFrame::mouseDoubleClickEvent(event);
}

void CTitleBar::mouseMoveEvent(QMouseEvent *event)
{
    if (m_mover.isPressed() && (event->buttons() & Qt::LeftButton) && m_maximized)
        onMaxNormal(true);
    m_mover.move(event);
    QFrame::mouseMoveEvent(event);
}

void CTitleBar::paintEvent(QPaintEvent *event)
{
    // The base class paints first, so its frame lies beneath the logo and title.
    QFrame::paintEvent(event);
    QPainter p(this);
    if (!m_logo.isNull())
        p.drawPixmap(1, (height() - 23) / 2, 23, 23, m_logo);
    QFont f = p.font();
    f.setPointSize(12);
    f.setBold(true);
    p.setFont(f);
    p.setPen(m_titleColor);
    p.drawText(rect(), int(m_alignment), m_title);
}

void CTitleBar::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // The close button's size sets the spacing for all three, so initSkin should run before the
    // resize. With a bar 400 wide and buttons 20 wide, they land at x 375, 353 and 331.
    const int w = m_close->width();
    const int h = m_close->height();
    const int x = width() - 5 - w;
    const int y = (height() - h) / 2;
    m_close->move(x, y);
    m_max->move(x - w - 2, y);
    m_min->move(x - 2 * (w + 2), y);
}
