#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>

// Base of the frameless main window: resizing by a 3-pixel border with the
// matching cursor, never narrower than the minimum width from the settings
// when the left edge moves. Stores the window's size at destruction.
class CTorvinMainBackWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CTorvinMainBackWidget(QWidget *parent = nullptr, Qt::WindowFlags flags = {});
    ~CTorvinMainBackWidget() override;

    // The border region 0..9 under a point in widget coordinates.
    int hitTest(const QPoint &point) const;
    int region() const { return m_region; }
    // One resize step towards the global point.
    void resizeStep(const QPoint &globalPoint);
    void startGeometryTimer();
    void stopGeometryTimer();

protected:
    void timerEvent(QTimerEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void updateRegion(const QPoint &point);

    QPoint m_current;
    QPoint m_last;
    QSize m_minimumSize;
    bool m_pressed = false;
    int m_region = 0;
    QRect m_resizeRect;
    int m_timerId = 0;
};
