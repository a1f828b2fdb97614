#pragma once

#include <QElapsedTimer>
#include <QFrame>
#include <QPoint>
#include <QRect>
#include <QString>

class CVideoFrame;
class CVRToolWidget;
class QImage;
class QTimer;
class QToolButton;

// The render surface of a video window: it places the video frame (whose
// native window the library draws into) by status and aspect, paints the
// background picture while idle and a centred message, turns the mouse into
// PTZ directions, region selections and fisheye navigation, can float as a
// top-level window, and hosts the fisheye tool. GUI thread only.
class QSubWidget : public QFrame
{
    Q_OBJECT
public:
    static constexpr int BarHeight = 20;

    // PTZ directions of a drag; -1 is used outside the surface.
    enum Direction
    {
        Centre = 0,
        Up = 1,
        Down = 2,
        Left = 3,
        Right = 4,
        LeftUp = 5,
        LeftDown = 6,
        RightUp = 7,
        RightDown = 8,
    };

    QSubWidget(QWidget *parentWindow, int number);

    // The direction of an offset from the centre by the sector rule.
    static int sectorDirection(int dx, int dy);
    // The resource picture of a direction's cursor; empty for the arrow.
    static QString cursorImage(int direction);

    int number() const { return m_number; }
    int kind() const { return m_kind; }
    void setKind(int kind) { m_kind = kind; }
    QWidget *bar() const { return m_bar; }
    CVideoFrame *videoFrame() const { return m_frame; }
    CVideoFrame *imageFrame() const { return m_imageFrame; }

    void setBackground(const QImage *picture);
    void setMessageText(const QString &text);
    QString messageText() const { return m_message; }

    void setMouseMode(int mode);
    bool isPtzMode() const { return m_ptzMode; }
    bool isRegionMode() const { return m_regionMode; }

    void setProportionEnabled(bool on);
    bool proportionEnabled() const { return m_proportionEnabled; }
    void setAspectRatio(double ratio);
    double aspectRatio() const { return m_aspectRatio; }
    void setSourceRatio(double ratio);
    double sourceRatio() const { return m_sourceRatio; }
    void setSourceProportion(bool on);
    bool followsSource() const { return m_followSource; }

    int status() const { return m_status; }
    bool isBusy() const { return m_status != 0; }
    bool isBarHidden() const { return m_barHidden; }
    bool isFloating() const { return m_floating; }
    bool isActive() const { return m_active; }
    QPoint videoOrigin() const { return m_videoOrigin; }
    // The video frame in surface coordinates; its top-left corner on screen
    // goes to globalPos[0] and globalPos[1] when given.
    QRect videoRect(int *globalPos) const;

    QRect zoomRegion() const { return m_zoomRegion; }
    void setZoomRegion(const QRect &region) { m_zoomRegion = region; }

    int fishKind() const { return m_fishKind; }
    QToolButton *vrToolButton() const { return m_vrButton; }
    CVRToolWidget *vrTool() const { return m_vrTool; }

    // Both mouse modes off, repainted.
    void reset();

    // Three quarters of the width; layouts do not ask for it, as the size
    // policy does not say the height depends on the width.
    int heightForWidth(int width) const override;

signals:
    void action(QSubWidget *surface);
    void floatingChanged(bool floating);
    void sig_rightBtnClick();
    void DoubleClickVideoWidget(int number);
    void sig_sendPtzCommand(int direction, int stop);
    void sig_RectanglePoint(void *hWnd, QPoint start, QPoint current);
    void sig_selectRegion(void *hWnd, QPoint start, QPoint end, int width, int height);
    void sig_vrMouseEventType(int type, int x, int y, int flag);
    void sig_mouseMovePoint();
    void sig_setText(QString text);
    void sig_setVRMountAndShapeType(int mount, int shape);

public slots:
    void setFloating(bool floating);
    void setActive(bool active, bool show);
    void setActive(bool active) { setActive(active, false); }
    void SetWndStatus(int status);
    void onBtnVRTool(bool checked);
    void onSetVRFishType(int kind, int mount, int shape);
    void onTimeOut();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layoutFrame();
    void setDirectionCursor(int direction);
    void sizeFisheyeTool();
    void placeFisheyeTool();
    bool insideFrame(const QPoint &framePoint) const;
    void *handle() const;

    int m_number;
    int m_kind = 0;
    QString m_message;
    const QImage *m_background = nullptr;
    int m_status = 0;
    bool m_barHidden = false;
    CVideoFrame *m_frame;
    CVideoFrame *m_imageFrame;
    QWidget *m_bar;
    bool m_floating = false;
    bool m_active = false;
    bool m_proportionEnabled = false;
    double m_aspectRatio = 0.0;
    double m_sourceRatio = 4.0 / 3.0;
    bool m_followSource = false;
    QPoint m_videoOrigin;
    bool m_ptzMode = false;
    bool m_regionMode = false;
    bool m_pressed = false;
    int m_halfWidth = 0;
    int m_halfHeight = 0;
    int m_deadX = 0;
    int m_deadY = 0;
    int m_curDirection = 0;
    int m_sentDirection = 0;
    QPoint m_pressPoint;
    QPoint m_curPoint;
    int m_regionTimer = 0;
    int m_fishKind = 0;
    QToolButton *m_vrButton = nullptr;
    CVRToolWidget *m_vrTool = nullptr;
    QElapsedTimer m_pressTime;
    QRect m_zoomRegion;
    QTimer *m_barTimer;
};
