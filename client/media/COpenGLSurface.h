#pragma once

#include <QObject>
#include <QPointer>
#include <QSurfaceFormat>
#include <QWindow>

#include <atomic>
#include <cstdint>

// The native OpenGL window a render thread draws into: a child of the video
// window, kept at the video window's size, that lets mouse and keyboard input
// through to the window below (its fisheye gestures and PTZ keep working).
// Lives on the GUI thread; the render thread only reads its size and hands
// it to its context.
class COpenGLSurface : public QObject
{
    Q_OBJECT
public:
    // Creates the window; call on the GUI thread.
    COpenGLSurface(uintptr_t videoWindow, const QSurfaceFormat &format);
    ~COpenGLSurface() override;

    QWindow *Window() const { return m_window; }
    int Width() const { return m_width.load(); }
    int Height() const { return m_height.load(); }

    static QSurfaceFormat Format();

signals:
    void resized();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Follow();

    QPointer<QWindow> m_window; // goes with its parent when that goes first
    QPointer<QWindow> m_parent;
    QWindow *m_foreignParent = nullptr;
    std::atomic<int> m_width{0};
    std::atomic<int> m_height{0};
};
