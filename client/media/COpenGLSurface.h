#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSurfaceFormat>

#include <atomic>
#include <cstdint>
#include <mutex>

class QOffscreenSurface;
class QWidget;

// Where a render thread draws: an offscreen surface its context is made
// current on (it draws into a framebuffer object of the video window's size),
// and a child layer over the video window that shows each finished picture
// on the GUI thread. No native window carries the thread's drawable, so the
// video window may move to another top level (full screen and back), be
// resized or go while the thread draws: the X server never re-creates or
// destroys anything the context renders into. The layer lets mouse and
// keyboard input through to the window below (fisheye gestures, PTZ).
// Made and destroyed on the GUI thread; the render thread reads the size and
// hands pictures over.
class COpenGLSurface : public QObject
{
    Q_OBJECT
public:
    // GUI thread. Usable() is false when the window is not a live widget.
    COpenGLSurface(uintptr_t videoWindow, const QSurfaceFormat &format);
    ~COpenGLSurface() override;

    // Render thread: the surface to make the context current on.
    QOffscreenSurface *Offscreen() const { return m_offscreen; }
    int Width() const { return m_width.load(); }
    int Height() const { return m_height.load(); }
    // Any thread: the video window still exists and its pictures are shown.
    bool Usable() const { return m_usable.load(); }
    // Render thread: the newest picture, shown on the GUI thread; one still
    // waiting to be shown is replaced. Counts it in shown unless the video
    // window has gone (then it is dropped and false returned).
    bool Present(const QImage &image, std::atomic<int> *shown);

    static QSurfaceFormat Format();

signals:
    void resized();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Follow();
    void ShowWaiting();

    QOffscreenSurface *m_offscreen = nullptr;
    QPointer<QWidget> m_video;
    QPointer<QWidget> m_layer; // goes with the video window
    std::atomic<int> m_width{0};
    std::atomic<int> m_height{0};
    std::atomic<bool> m_usable{false};
    std::mutex m_lock; // the picture waiting to be shown, the window's end
    QImage m_waiting;
    bool m_showQueued = false;
};
