#pragma once

#include <QObject>
#include <QPointer>
#include <QSurfaceFormat>
#include <QWindow>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

// The native OpenGL window a render thread draws into: a child of the video
// window, kept at the video window's size, that lets mouse and keyboard input
// through to the window below (its fisheye gestures and PTZ keep working).
// Lives on the GUI thread; the render thread only reads its size and hands
// it to its context. The two take turns through the draw lock: the render
// thread holds it for a whole frame (context current, draw, swap, context
// released), the GUI thread whenever it resizes the window or the window
// goes away, so a frame never runs into a drawable that changes under it.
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

    std::mutex &DrawLock() { return m_drawLock; }
    // With the draw lock held: the window still exists and may be drawn into.
    bool Usable() const { return m_usable && m_window; }
    // Called on the GUI thread, without the draw lock, when the window can
    // no longer be drawn into (it goes, or it moved to another top level);
    // returns once the render thread has let go of it.
    void SetGoing(std::function<void()> going);

    static QSurfaceFormat Format();

signals:
    void resized();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Follow();
    void Unusable();
    QWindow *TopLevel() const;

    QPointer<QWindow> m_window; // goes with its parent when that goes first
    QPointer<QWindow> m_parent;
    QWindow *m_topLevel = nullptr; // only compared
    QWindow *m_foreignParent = nullptr;
    std::atomic<int> m_width{0};
    std::atomic<int> m_height{0};
    std::mutex m_drawLock;
    bool m_usable = true;          // under m_drawLock
    std::function<void()> m_going; // under m_drawLock
};
