#include "CVideoFrame.h"
#include "LiveViewLog.h"

#include <QCoreApplication>
#include <QDebug>
#include <QImage>
#include <QPainter>

CVideoFrame::CVideoFrame(QWidget *parent, int kind) : QFrame(parent), m_kind(kind)
{
    // The frame's native window is the video window's handle. Only the frame
    // itself gets one: native ancestors and siblings (Qt's default) do not
    // follow the grid into a full-screen window and back, and a translucent
    // native caption bar paints nothing.
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    setAttribute(Qt::WA_DontCreateNativeAncestors);
}

void CVideoFrame::slot_BufferChanged(ulong buffer, int width, int height, int length)
{
    if (buffer == 0) {
        m_width = m_height = m_length = 0;
        m_buffer = QByteArray();
        m_hasPicture = false;
        qCDebug(lcLiveView) << "on slot_bufferChange()-->NULL == dwBuffer";
    } else if (buffer == 1) {
        m_width = m_height = m_length = 0;
        m_hasPicture = false;
        qCDebug(lcLiveView) << "on slot_bufferChange()-->1 == dwBuffer";
    } else {
        const int len = qMax(0, length);
        if (width != m_width || height != m_height || len != m_length || m_buffer.size() != len)
            m_buffer = QByteArray(len, Qt::Uninitialized);
        if (len > 0)
            memcpy(m_buffer.data(), reinterpret_cast<const void *>(buffer), size_t(len));
        m_width = width;
        m_height = height;
        m_length = len;
        m_hasPicture = true;
    }
    emit setWndStatus(m_hasPicture ? 1 : 0);
}

void CVideoFrame::slot_setImageBack(int show, int, QString caption, QString imagePath, QString note, char *, char *)
{
    m_showImage = show != 0;
    m_caption = caption;
    m_imagePath = imagePath;
    m_note = note;
    update();
}

void CVideoFrame::paintEvent(QPaintEvent *)
{
    // The video frame shows what the library draws into its native window.
    if (m_kind == 0 || !m_showImage)
        return;
    qCDebug(lcLiveView) << "CVideoFrame------>>>>>>" << m_imagePath << m_note;
    if (m_imagePath.isEmpty()) {
        qCDebug(lcLiveView) << "CVideoFrame------>>>>>> return FilePath Null";
        return;
    }
    const QImage image(m_imagePath);
    if (image.isNull()) {
        qCDebug(lcLiveView) << "CVideoFrame------>>>>>> return Image Null";
        return;
    }
    QPainter p(this);
    const QRect target = rect().adjusted(1, 1, -1, -1);
    p.drawImage(target.topLeft(), image.scaled(target.size()));
}
