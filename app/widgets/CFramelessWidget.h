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
    // Where a position in the widget grabs it.
    enum Edge
    {
        Move = 0,
        Left = 1,
        Right = 2,
        Top = 3,
        Bottom = 4,
        BottomLeft = 6,
        BottomRight = 7,
        TopRight = 8
    };
    static constexpr int MinimumSide = 25;

    CFramelessWidget(const QRect &bounds, QWidget *parent, bool withCloseButton);

    QRect bounds() const { return m_bounds; }
    // A new bounding rectangle (a picture of another shape under it).
    void setBounds(const QRect &bounds) { m_bounds = bounds; }

    // The edge at (x, y) of a widget of w x h and the cursor it shows; the
    // left and top bands are 4 pixels wide, the right and bottom ones 3, and
    // the top-left corner moves.
    static Edge hitTest(int x, int y, int w, int h, Qt::CursorShape *shape = nullptr);
    // The top-left corner after a move to p, kept inside the bounds.
    static QPoint moved(QPoint p, QSize size, const QRect &bounds);
    // The geometry g resized at an edge by the mouse's travel d, kept inside
    // the bounds and at least MinimumSide on each side.
    static QRect resized(const QRect &g, Edge edge, QPoint d, const QRect &bounds);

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
