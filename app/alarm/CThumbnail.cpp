/*
 * Maps between the map picture's coordinates and the thumbnail's by two factors that setMapPixmap
 * derives from the picture's size. setRatio changes only the height, so it has to come before
 * setMapPixmap, and the markers, stored already reduced, after it. scaled sizes the frame, then
 * translate centres it. A left press or drag runs the mapping backwards and emits translateto.
 */
#include "CThumbnail.h"

#include <QAbstractScrollArea>
#include <QGraphicsWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

CThumbnail::CThumbnail(QWidget *parent) : QWidget(parent)
{
    resetThumbnail();
}

void CThumbnail::resetThumbnail()
{
    setFixedSize(15, 15);
    m_width = 200;
    m_height = 150;
    m_zoom = m_scaleX = m_scaleY = 1.0;
    m_rect[0] = QPoint(0, 0);
    m_rect[1] = QPoint(m_width, 0);
    m_rect[2] = QPoint(m_width, m_height);
    m_rect[3] = QPoint(0, m_height);
    m_offset = QPoint(0, 0);
    m_points.clear();
    // Built once; later resets only uncheck it. setChecked does not emit clicked, so showHide does
    // not run.
    if (!m_toggle) {
        m_toggle = new QToolButton(this);
        m_toggle->setCheckable(true);
        m_toggle->setFixedSize(15, 15);
        m_toggle->setStyleSheet(
            QStringLiteral("QToolButton{border:0px;background-image:url(:/images/topleft.png)}QToolButton:checked{"
                           "background-image:url(:/images/bottomright.png)}"));
        m_toggle->setWindowOpacity(0.8);
        connect(m_toggle, &QToolButton::clicked, this, &CThumbnail::showHide);
    }
    m_toggle->setChecked(false);
}

void CThumbnail::setItems(const QMap<QString, QGraphicsWidget *> &items)
{
    m_points.clear();
    for (QGraphicsWidget *w : items)
        if (w)
            m_points << toThumbnailPoint(w->pos().toPoint());
}

void CThumbnail::updateItems(QMap<QString, QGraphicsWidget *> &items)
{
    setItems(items);
    update();
}

void CThumbnail::setMapPixmap(const QPixmap &picture)
{
    // A null picture has width 0 and must leave before the divisions below.
    if (picture.isNull()) {
        m_picture = QPixmap();
        resetThumbnail();
        return;
    }
    m_picture = picture.scaled(m_width, m_height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    m_scaleX = double(m_width) / picture.width();
    m_scaleY = double(m_height) / picture.height();
}

void CThumbnail::setRatio(double ratio)
{
    m_height = int(m_width * ratio);
}

QPoint CThumbnail::toThumbnailPoint(QPoint p) const
{
    return QPoint(int(p.x() * m_scaleX), int(p.y() * m_scaleY));
}

void CThumbnail::scaled(double zoom)
{
    if (m_picture.isNull())
        return;
    m_zoom = zoom;
    // At zoom 2 the view shows half the picture each way: 100 x 75 of 200 x 150.
    const int w = zoom < 1 ? m_width : int(m_width / zoom);
    const int h = zoom < 1 ? m_height : int(m_height / zoom);
    m_rect[0] = QPoint(0, 0);
    m_rect[1] = QPoint(w, 0);
    m_rect[2] = QPoint(w, h);
    m_rect[3] = QPoint(0, h);
}

void CThumbnail::translate(int x, int y)
{
    if (m_zoom < 1 || m_picture.isNull()) {
        m_offset = QPoint(0, 0);
        return;
    }
    // Half the frame is taken off to turn the centre into the top left corner. With factors of
    // 0.25 and zoom 2, (400, 300) gives 100 - 50 and 75 - 37, so (50, 38).
    m_offset = QPoint(int(x * m_scaleX - m_rect[2].x() / 2), int(y * m_scaleY - m_rect[2].y() / 2));
    update();
}

void CThumbnail::showHide(bool shown)
{
    if (shown) {
        // One pixel more, because the full frame's right and bottom lines lie at m_width and
        // m_height.
        setFixedSize(m_width + 1, m_height + 1);
    } else {
        setFixedSize(15, 15);
        hide();
        show();
    }
}

void CThumbnail::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.save();
    if (!m_picture.isNull())
        p.drawPixmap(QRect(0, 0, m_width, m_height), m_picture);
    // Moves the frame alone; the dots are drawn after restore, in thumbnail coordinates.
    p.translate(m_offset);
    p.setPen(Qt::green);
    p.drawPolygon(m_rect, 4);
    p.restore();
    QPen pen = p.pen();
    pen.setWidth(3);
    pen.setColor(Qt::red);
    p.setPen(pen);
    for (const QPoint &pt : std::as_const(m_points))
        p.drawEllipse(pt, 3, 3);
}

void CThumbnail::askCentre(QPoint t)
{
    emit translateto(QPoint(int(t.x() / m_scaleX), int(t.y() / m_scaleY)));
}

void CThumbnail::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        askCentre(event->position().toPoint());
}

void CThumbnail::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton)
        askCentre(event->position().toPoint());
}

void CThumbnail::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (auto *area = qobject_cast<QAbstractScrollArea *>(parentWidget())) {
        const QRect vp = area->viewport()->geometry();
        // Keeps the bottom right corner in place, so unfolding grows up and to the left.
        move(vp.right() + 1 - width(), vp.bottom() + 1 - height());
    }
}
