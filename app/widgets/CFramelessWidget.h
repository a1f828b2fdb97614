#pragma once

#include <QRect>
#include <QWidget>

class QToolButton;

// A child widget that the user moves by dragging its inside and resizes by
// dragging its edges, kept inside a bounding rectangle of its parent.
class CFramelessWidget : public QWidget
{
    Q_OBJECT
public:
    CFramelessWidget(const QRect &bounds, QWidget *parent, bool withCloseButton);

    int hoverCursor() const { return m_cursorShape; }
    int hoverDirection() const { return m_direction; }
    QToolButton *closeButton() const { return m_closeButton; }

public slots:
    void onClose();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void hover(const QPoint &pos);
    void drag(const QPoint &globalPos);

    QToolButton *m_closeButton = nullptr;
    bool m_pressed = false;
    int m_cursorShape = Qt::ArrowCursor;
    int m_direction = 0;
    QPoint m_pressGlobal;
    QPoint m_pressPos;
    QRect m_startGeometry;
    QRect m_bounds;
};
