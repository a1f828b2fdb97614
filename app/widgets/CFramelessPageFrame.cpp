/*
 * Filters the events of a plain widget to give it the dialog boxes' title band, mask and dragging,
 * using CBoxDialog's static helpers. The frame is a child of the widget and is destroyed with it.
 */
#include "CFramelessPageFrame.h"

#include <QEvent>
#include <QMouseEvent>
#include <QWidget>

CFramelessPageFrame::CFramelessPageFrame(QWidget *widget, CBoxDialog::TitleLook look)
    : QObject(widget), m_widget(widget), m_look(look), m_mover(widget)
{
    widget->installEventFilter(this);
    // Set here as well, so the corners are round before the first resize event.
    widget->setMask(CBoxDialog::cornerMask(widget->size(), m_look));
}

bool CFramelessPageFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_widget)
        return false;
    switch (event->type()) {
    case QEvent::Paint:
        // The band first; the widget's own painting follows.
        CBoxDialog::paintTitle(*m_widget, m_look, m_widget->windowTitle());
        break;
    case QEvent::Resize:
        m_widget->setMask(CBoxDialog::cornerMask(m_widget->size(), m_look));
        break;
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (!m_widget->childAt(mouse->position().toPoint()))
            m_mover.press(mouse);
        break;
    }
    case QEvent::MouseMove:
        m_mover.move(static_cast<QMouseEvent *>(event));
        break;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            m_mover.release();
        break;
    default:
        break;
    }
    // False lets the widget handle the event too; true would swallow its painting and mouse input.
    return false;
}
