/*
 * Builds a frameless face pop-up and, in mode 0, fades it out with a 10 ms timer that runs only
 * while the window is shown. The pointer events, new face data and the tick work on the same
 * opacity and hold counter; after construction the window itself takes the opacity only in the
 * tick. Dragging, the background mask and painting work alike in either mode.
 */
#include "CAIFaceTipWidget.h"

#include "CSkinManager.h"
#include "FaceRecord.h"

#include <QAction>
#include <QBitmap>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Blank stretch for the layout: with fixedHeight it is 15 high and grows sideways, which pushes
// the close button to the right; otherwise it is 30 wide and takes up spare height.
QWidget *filler(QWidget *parent, bool fixedHeight)
{
    auto *w = new QWidget(parent);
    if (fixedHeight) {
        w->setFixedHeight(15);
        w->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        w->setFixedWidth(30);
        w->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }
    return w;
}

} // namespace

CAIFaceTipWidget::CAIFaceTipWidget(int mode, int, QWidget *parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint), m_mode(mode)
{
    // The fade ticks on the GUI thread: the opacity, the hold counter and the
    // hover flag are touched by one thread only.
    m_fade = new QTimer(this);
    m_fade->setInterval(TickMs);
    connect(m_fade, &QTimer::timeout, this, &CAIFaceTipWidget::fadeTick);

    setObjectName(tr("FaceTip"));
    setWindowTitle(tr("Face Tip"));
    setBackground(QPixmap(CSkinManager::skinPath() + QStringLiteral("/image/Loading.png")));
    // Takes effect on close() only; the close button calls hide(), so the object survives it and
    // can be shown again.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TranslucentBackground);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(10, 10, 0, 10);
    grid->setSpacing(0);
    m_picture = new QLabel(this);
    m_picture->setFixedSize(50, 50);
    m_picture->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    grid->addWidget(m_picture, 0, 0);

    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 10, 0);
    top->setSpacing(0);
    top->addWidget(filler(this, true));
    m_close = new QToolButton(this);
    m_close->setFixedSize(15, 15);
    m_close->setObjectName(QStringLiteral("SysClose"));
    m_close->setToolTip(tr("Close"));
    m_close->setIcon(QIcon(CSkinManager::skinPath() + QStringLiteral("/buttons/sys_cls.png")));
    connect(m_close, &QToolButton::clicked, this, &CAIFaceTipWidget::onBtnClose);
    top->addWidget(m_close);
    column->addLayout(top);
    column->addWidget(filler(this, false));
    m_ageTitle = new QLabel(tr("Age"), this);
    m_ageTitle->setFixedSize(30, 20);
    column->addWidget(m_ageTitle);
    m_age = new QLabel(QStringLiteral("20"), this);
    m_age->setFixedSize(30, 20);
    column->addWidget(m_age);
    column->addWidget(filler(this, false));
    grid->addLayout(column, 0, 1);

    if (m_mode == 0)
        m_opacity = 0.7f;
    setWindowOpacity(m_opacity);
    if (m_mode != 0) {
        m_ageTitle->hide();
        m_age->hide();
    }
}

CAIFaceTipWidget::~CAIFaceTipWidget() = default;

void CAIFaceTipWidget::setBackground(const QPixmap &picture)
{
    m_background = picture;
    resize(m_background.size());
    // The old mask goes first, so a picture that failed to load does not leave the window cut to
    // the previous shape.
    clearMask();
    if (!m_background.isNull())
        setMask(m_background.mask());
}

bool CAIFaceTipWidget::isFading() const
{
    return m_fade->isActive();
}

void CAIFaceTipWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_mode == 0)
        m_fade->start();
}

// A hidden pop-up does not fade unseen.
void CAIFaceTipWidget::hideEvent(QHideEvent *event)
{
    m_fade->stop();
    QWidget::hideEvent(event);
}

void CAIFaceTipWidget::fadeTick()
{
    // The counter stands still under the pointer. Its value before the increment is compared, so
    // counts 0 to 49 hold for 500 ms; from then on 0.7 falls by 0.005 a tick and reaches 0 after
    // about 140 more, some 1.4 s.
    if (!m_hover && m_ticks++ >= HoldTicks) {
        m_opacity -= 0.005f;
        if (m_opacity <= 0)
            m_opacity = 0;
    }
    setWindowOpacity(m_opacity);
}

void CAIFaceTipWidget::changeSkin()
{
    auto *action = qobject_cast<QAction *>(sender());
    if (!action)
        return;
    setBackground(QPixmap(action->data().toString()));
    update();
}

void CAIFaceTipWidget::onBtnClose()
{
    m_fade->stop();
    hide();
}

void CAIFaceTipWidget::showImage(const QImage &image, int age)
{
    m_image = image;
    m_picture->setPixmap(QPixmap::fromImage(
        m_image.scaled(m_picture->width(), m_picture->height(), Qt::IgnoreAspectRatio, Qt::FastTransformation)));
    m_picture->show();
    m_age->setText(QStringLiteral("%1").arg(age));
}

void CAIFaceTipWidget::setFaceInfo(int glasses, int male, int smiling, int hat, int age, int, int, const QImage *image)
{
    if (image) {
        showImage(*image, age);
        return;
    }
    // iconName takes male before glasses, the reverse of this method's parameters. If the icon
    // cannot be loaded, the earlier picture and age stay.
    const QImage icon(FaceRecord::iconPath(FaceRecord::iconName(male, glasses, smiling, hat)));
    if (!icon.isNull())
        showImage(icon, age);
    m_ticks = 0;
    if (m_mode == 0)
        m_opacity = 0.7f;
}

void CAIFaceTipWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // Distance from the window's corner to the pointer, which each move subtracts again: a
        // window at (100, 100) pressed at (120, 110) keeps (20, 10), so a pointer at (220, 160)
        // puts it at (200, 150).
        m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
        event->accept();
    }
}

void CAIFaceTipWidget::mouseMoveEvent(QMouseEvent *event)
{
    // For move events button() is NoButton; the buttons held down are in buttons().
    if (event->buttons() & Qt::LeftButton) {
        move(event->globalPosition().toPoint() - m_dragOffset);
        event->accept();
    }
}

void CAIFaceTipWidget::enterEvent(QEnterEvent *event)
{
    m_ticks = 0;
    // Only stored here; the next tick hands it to the window. The fixed form has no running timer,
    // so its window stays opaque.
    m_opacity = 0.7f;
    m_hover = true;
    QWidget::enterEvent(event);
}

void CAIFaceTipWidget::leaveEvent(QEvent *event)
{
    m_ticks = 0;
    m_hover = false;
    QWidget::leaveEvent(event);
}

void CAIFaceTipWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(QRect(QPoint(0, 0), m_background.size()), QBrush(m_background));
}
