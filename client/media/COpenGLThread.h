#pragma once

#include "ThreadExitFence.h"

#include <QThread>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

class QOpenGLContext;
class QOpenGLFramebufferObject;
class COpenGLSurface;
typedef struct Fennic *FennicHandle;

// The render thread of one decode port: owns an OpenGL context on a native
// surface over the video window and drives the fisheye renderer with the
// pictures the player decodes. It sleeps on a condition and draws once per
// new picture or view change. Everything that calls the renderer (create,
// draw, lens parameters, display rectangles, mount, shape, gestures) runs on
// this thread, where the context is current; other threads only queue.
class COpenGLThread : public QThread
{
    Q_OBJECT
public:
    enum Command
    {
        Create = 0,
        Init = 1,
        Frame = 2,
        Draw = 3,
        Parameters = 4,
        Rectangles = 5,
        Release = 6
    };
    static constexpr int kParameterBytes = 40;
    static constexpr int kRectangleBytes = 64;
    static constexpr int kMaxRectangles = 7; // eight bytes each from byte 4 of 64
    static constexpr int kRectangleSpace = 8192;

    struct DisplayRectangle
    {
        int left, top, right, bottom;
    };

    COpenGLThread(int port, uintptr_t window, QObject *parent = nullptr);
    ~COpenGLThread() override;

    void start(uintptr_t window);
    // Queues the release and waits up to 100 ms for the thread to end.
    void stop();
    // Empties the queue and forgets the lens parameters; a renderer still
    // held is released on the render thread (or here when it has ended).
    void Reset();

    void onInfoFrame(int port, int infoType, const uint8_t *data, int length);
    void onYuvFrame(int port, const uint8_t *yuv, int size, int width, int height);

    // Switches the player's own rendering of the port (option kind 1) on or
    // off; set by the decode channel before frames flow.
    using RenderOption = std::function<void(int port, int on)>;
    void SetRenderOption(RenderOption option) { m_renderOption = std::move(option); }

    // The process's OpenGL capability: a context can be made current, GLEW
    // starts and the shading language is 1.50 or newer.
    static bool testOpenGLSupport();
    // "major.minor[ anything]" compared as a number with 1.50.
    static bool ShadingLanguageSupported(const char *version);

    int Port() const { return m_port; }
    bool HasRenderer() const { return m_hasRenderer.load(); }
    // Lens type of the last parameter block (0 none).
    int LensType() const;
    std::vector<DisplayRectangle> StoredRectangles() const;
    // For tests and the benchmark: draws done, GL errors seen, the kernel's id
    // of the render thread (0 when not running).
    int DrawCount() const { return m_draws.load(); }
    int GlErrorCount() const { return m_glErrors.load(); }
    long NativeThreadId() const { return m_tid.load(); }
    // Mean and largest time from a picture's arrival to the swap that shows it.
    double MeanDelayMs() const;
    double MaxDelayMs() const { return m_delayMaxUs.load() / 1000.0; }
    // Called on the render thread after each draw, before the swap, with the
    // surface size: a place to read pixels back.
    using DrawObserver = std::function<void(int width, int height)>;
    void SetDrawObserver(DrawObserver observer);
    // The renderer; use it only on the render thread (in a draw observer).
    FennicHandle Renderer() const { return m_renderer; }

signals:
    void setVRFishType(int lensType, int mount, int shape);
    void sig_setVRMountAndShapeType(int mount, int shape);

public slots:
    void onSetVRMountAndShapeType(int mount, int shape);
    void onVRMouseEventType(int type, int x, int y, int extra);

protected:
    void run() override;

private:
    struct Item
    {
        int command;
        std::function<void()> call; // renderer calls from other threads
    };
    void Queue(int command, std::function<void()> call = {});
    // widgetOnly: only over a video window that is a live widget.
    bool MakeContext(bool widgetOnly = false);
    bool MakeCurrent();
    bool RenewSurface();
    void DrawFrame();
    void DropContext();
    // Lets go of the window only; the context stays for the next one.
    void DropWindow();
    void InitView();
    void Execute(const Item &item, bool *ended);
    void ApplyParameters();
    void DrawNow();
    void ReleaseRenderer();
    void CheckGlErrors();

    const int m_port;
    uintptr_t m_window;
    std::atomic<bool> m_stopped{true};
    // The thread's end, in a form the waits of thread checkers see.
    ThreadExitFence m_fence;

    mutable std::mutex m_lock; // queue, blocks, newest picture
    std::condition_variable m_wake;
    std::deque<Item> m_queue;
    uint8_t m_params[kParameterBytes] = {};
    uint8_t m_rects[kRectangleBytes] = {};
    std::vector<uint8_t> m_picture;
    int m_pictureWidth = 0, m_pictureHeight = 0;
    bool m_pictureWaiting = false;
    int64_t m_pictureArrivalUs = 0;
    bool m_stopAsked = false;

    // Render-thread state.
    FennicHandle m_renderer = nullptr;
    std::atomic<bool> m_hasRenderer{false};
    QOpenGLContext *m_context = nullptr;
    COpenGLSurface *m_surface = nullptr;
    QOpenGLFramebufferObject *m_fbo = nullptr; // of the surface's size, in m_context
    std::vector<uint8_t> m_drawPicture;
    int m_viewWidth = 0, m_viewHeight = 0; // the size the renderer was last given
    int64_t m_nextRenewUs = 0;

    RenderOption m_renderOption;
    DrawObserver m_observer;
    std::atomic<int> m_draws{0};
    std::atomic<int> m_glErrors{0};
    std::atomic<long> m_tid{0};
    std::atomic<int64_t> m_delaySumUs{0};
    std::atomic<int64_t> m_delayCount{0};
    std::atomic<int64_t> m_delayMaxUs{0};
};
