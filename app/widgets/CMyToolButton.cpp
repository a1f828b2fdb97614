/*
 * Paints a tool button from a current brush, which the mouse and check handlers switch between
 * state pictures, and shows or hides a buddy widget with the check state. Until a normal picture
 * has been loaded, those handlers leave the brush alone and QToolButton does the painting. Each
 * handler calls the base class first, so the check state is up to date when the picture is chosen.
 */
#include "CMyToolButton.h"

#include <QBitmap>
#include <QPainter>

CMyToolButton::CMyToolButton(const QString &text, QWidget *parent) : QToolButton(parent)
{
    setText(text);
    setObjectName(QStringLiteral("DeviceTreeTitleButton"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

// The old connection is dropped so that only one buddy follows the clicks. The buddy is not owned
// and must be replaced here before it is destroyed if the button lives on.
void CMyToolButton::setBuddy(QWidget *buddy)
{
    if (m_buddy)
        disconnect(this, &QToolButton::clicked, m_buddy, &QWidget::setVisible);
    m_buddy = buddy;
    if (m_buddy)
        connect(this, &QToolButton::clicked, m_buddy, &QWidget::setVisible);
}

// Without a loadable normal picture nothing changes. The other pictures are optional, and one that
// fails to load leaves its earlier value.
void CMyToolButton::setStatePixmaps(const QString &normalFile, const QString &pressedFile, const QString &hoverFile,
                                    const QString &disabledFile, const QRect &part)
{
    if (normalFile.isEmpty())
        return;
    const QPixmap normal = QPixmap(normalFile).copy(part);
    if (normal.isNull())
        return;
    m_normal = normal;
    m_current = m_normal;
    auto take = [&part](const QString &file, QPixmap &into) {
        const QPixmap p(file);
        if (!p.isNull())
            into = p.copy(part);
    };
    take(hoverFile, m_hover);
    take(pressedFile, m_pressed);
    take(disabledFile, m_disabled);
    m_picturesSet = true;
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setMask(m_normal.mask());
}

void CMyToolButton::useIfSet(const QPixmap &picture)
{
    if (!picture.isNull())
        m_current = picture;
}

// Also reached through setChecked(), so the buddy follows changes made in code as well as clicks.
void CMyToolButton::checkStateSet()
{
    QToolButton::checkStateSet();
    if (m_buddy)
        m_buddy->setVisible(isChecked());
    if (m_picturesSet)
        m_current = isChecked() ? m_pressed : m_normal;
}

void CMyToolButton::mousePressEvent(QMouseEvent *event)
{
    QToolButton::mousePressEvent(event);
    if (m_picturesSet)
        useIfSet(m_pressed);
    update();
}

void CMyToolButton::mouseReleaseEvent(QMouseEvent *event)
{
    QToolButton::mouseReleaseEvent(event);
    // A checked button keeps its pressed picture after the release.
    if (m_picturesSet && !isChecked())
        useIfSet(m_normal);
    update();
}

void CMyToolButton::enterEvent(QEnterEvent *event)
{
    QToolButton::enterEvent(event);
    if (m_picturesSet)
        useIfSet(m_hover);
    update();
}

void CMyToolButton::leaveEvent(QEvent *event)
{
    QToolButton::leaveEvent(event);
    if (m_picturesSet)
        useIfSet(isChecked() ? m_pressed : m_normal);
    update();
}

void CMyToolButton::paintEvent(QPaintEvent *event)
{
    if (!isEnabled())
        m_current = m_disabled;
    if (!m_picturesSet) {
        QToolButton::paintEvent(event);
        return;
    }
    QPainter p(this);
    p.fillRect(rect(), m_current);
    const QMargins m = contentsMargins();
    p.translate(m.left(), m.top());
    if (toolButtonStyle() == Qt::ToolButtonTextBesideIcon) {
        // The text starts 10 pixels after the icon's width, at 26 for a 16-pixel icon.
        const int x = iconSize().width() + 10;
        p.drawText(QRect(x, 0, fontMetrics().horizontalAdvance(text()), height()), Qt::AlignLeft | Qt::AlignVCenter,
                   text());
    }
}
