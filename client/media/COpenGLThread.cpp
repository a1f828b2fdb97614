#include "COpenGLThread.h"

#include "COpenGLSurface.h"
#include "Fennic.h"
#include "OpenGLProbe.h"

#include <QOffscreenSurface>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDebug>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QWidget>
#include <QWindow>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
constexpr const char *kNotice = "Copyright (c) the camera maker. Fisheye dewarping for the maker's cameras.";

size_t PictureBytes(int width, int height)
{
    return size_t(width) * size_t(height) + 2 * size_t((width + 1) / 2) * size_t((height + 1) / 2);
}

int64_t NowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int16_t Int16At(const uint8_t *p)
{
    return int16_t(uint16_t(p[0]) | uint16_t(p[1]) << 8);
}
} // namespace

COpenGLThread::COpenGLThread(int port, uintptr_t window, QObject *parent)
    : QThread(parent), m_port(port), m_window(window)
{
}

COpenGLThread::~COpenGLThread()
{
    stop();
    // A thread still drawing 100 ms after the release was queued is waited
    // for: Qt aborts when a running thread is destroyed.
    m_fence.wait(*this);
    Reset();
}

void COpenGLThread::start(uintptr_t window)
{
    if (isRunning())
        return;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_window = window;
        m_stopAsked = false;
    }
    m_stopped = false;
    QThread::start(QThread::InheritPriority);
}

void COpenGLThread::stop()
{
    if (!isRunning())
        return;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_stopAsked = true;
        m_queue.push_back({Release, {}});
    }
    m_wake.notify_all();
    m_fence.wait(*this, QDeadlineTimer(100));
}

void COpenGLThread::Reset()
{
    qDebug() << "COpenGLThread::Reset before";
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_queue.clear();
        std::memset(m_params, 0, sizeof m_params);
        m_pictureWaiting = false;
    }
    // A thread still running keeps its renderer and context until its own
    // release; one that has ended has released them already, so this only
    // catches a renderer left by a thread that never got to run. The fence
    // says so in the way thread checkers see (see ThreadExitFence).
    if (m_fence.wait(*this, QDeadlineTimer(0))) {
        ReleaseRenderer();
        DropContext();
    }
    qDebug() << "COpenGLThread::Reset after";
}

double COpenGLThread::MeanDelayMs() const
{
    const int64_t n = m_delayCount.load();
    return n ? double(m_delaySumUs.load()) / double(n) / 1000.0 : 0.0;
}

int COpenGLThread::LensType() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_params[1];
}

std::vector<COpenGLThread::DisplayRectangle> COpenGLThread::StoredRectangles() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    // The count byte is signed; no more rectangles than the block holds.
    const int count = std::min<int>(std::max<int>(int8_t(m_rects[1]), 0), kMaxRectangles);
    std::vector<DisplayRectangle> out;
    for (int i = 0; i < count; ++i) {
        const uint8_t *p = m_rects + 4 + 8 * i;
        out.push_back(
            {uint16_t(Int16At(p)), uint16_t(Int16At(p + 2)), uint16_t(Int16At(p + 4)), uint16_t(Int16At(p + 6))});
    }
    return out;
}

void COpenGLThread::SetDrawObserver(DrawObserver observer)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_observer = std::move(observer);
}

void COpenGLThread::Queue(int command, std::function<void()> call)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_queue.push_back({command, std::move(call)});
    }
    m_wake.notify_all();
}

void COpenGLThread::onInfoFrame(int port, int infoType, const uint8_t *data, int length)
{
    if (port < 0 || port != m_port || !data)
        return;
    const bool running = isRunning() && !m_stopped;
    if (infoType == 8) {
        if (length < kRectangleBytes)
            return;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            std::memcpy(m_rects, data, kRectangleBytes);
        }
        if (running)
            Queue(Rectangles);
        return;
    }
    if (infoType != 4 || length < kParameterBytes)
        return;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        std::memcpy(m_params, data, kParameterBytes);
    }
    const int lens = data[1];
    if (lens > 0 && !running) {
        if (m_renderOption)
            m_renderOption(m_port, 0);
        stop();
        m_fence.wait(*this); // a thread that missed its 100 ms is never started over
        start(m_window);
        Queue(Create);
        Queue(Init);
    } else if (lens == 0 && running) {
        stop();
        m_fence.wait(*this);
        Reset();
        if (m_renderOption)
            m_renderOption(m_port, 1);
    }
    Queue(Parameters);
}

void COpenGLThread::onYuvFrame(int port, const uint8_t *yuv, int size, int width, int height)
{
    if (port < 0 || !yuv || !m_hasRenderer.load() || width <= 0 || height <= 0 || width > 16384 || height > 16384 ||
        size < 0 || size_t(size) < PictureBytes(width, height))
        return;
    {
        // The newest picture replaces one still waiting; the decoder's buffer
        // is copied here, so the render thread never reads it.
        std::lock_guard<std::mutex> lock(m_lock);
        m_picture.assign(yuv, yuv + PictureBytes(width, height));
        m_pictureWidth = width;
        m_pictureHeight = height;
        m_pictureWaiting = true;
        m_pictureArrivalUs = NowUs();
    }
    m_wake.notify_all();
}

void COpenGLThread::onSetVRMountAndShapeType(int mount, int shape)
{
    Queue(-1, [this, mount, shape] {
        if (mount < 4)
            Fennic_SetCameraMount(m_renderer, mount);
        Fennic_SetShape(m_renderer, shape);
    });
}

void COpenGLThread::onVRMouseEventType(int type, int x, int y, int extra)
{
    const float fx = float(x), fy = float(y);
    std::function<void()> call;
    switch (type) {
    case 0:
        call = [this, fx, fy] { Fennic_OnTouchDown(m_renderer, fx, fy); };
        break;
    case 1:
        call = [this, fx, fy] {
            Fennic_OnTouchUp(m_renderer, fx, fy);
            Fennic_AutoAdjust(m_renderer);
        };
        break;
    case 2:
        call = [this, fx, fy] { Fennic_OnTouchMove(m_renderer, fx, fy); };
        break;
    case 3:
        if (extra <= 0)
            return; // no duration: no fling and no draw
        call = [this, fx, fy, extra] {
            Fennic_OnTouchUp(m_renderer, fx, fy);
            Fennic_OnTouchFling(m_renderer, fx * 1000.f / float(extra), fy * 1000.f / float(extra));
        };
        break;
    case 4:
        call = [this, fx, fy, extra] {
            Fennic_OnTouchDown(m_renderer, fx, fy);
            Fennic_OnTouchPinchScale(m_renderer, extra > 0 ? 1.06f : 0.89f);
        };
        break;
    default:
        return;
    }
    Queue(-1, std::move(call));
}

bool COpenGLThread::MakeContext(bool widgetOnly)
{
    // The surface is a window, made on the GUI thread; this thread waits for
    // it but gives up when its stop is asked meanwhile.
    struct Handover
    {
        std::mutex lock;
        std::condition_variable done;
        COpenGLSurface *surface = nullptr;
        bool ready = false;
        bool abandoned = false;
    };
    auto handover = std::make_shared<Handover>();
    const uintptr_t window = m_window;
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || !window)
        return false;
    QMetaObject::invokeMethod(
        app,
        [handover, window, widgetOnly] {
            // A window that replaces one goes only over a video window that
            // still exists (the page may close meanwhile).
            QWidget *video = QWidget::find(WId(window));
            const bool there = video && video->isVisible() && video->windowHandle() && video->windowHandle()->handle();
            auto *surface = widgetOnly && !there ? nullptr : new COpenGLSurface(window, COpenGLSurface::Format());
            std::lock_guard<std::mutex> lock(handover->lock);
            if (handover->abandoned) {
                delete surface;
                return;
            }
            handover->surface = surface;
            handover->ready = true;
            handover->done.notify_all();
        },
        Qt::QueuedConnection);
    {
        std::unique_lock<std::mutex> lock(handover->lock);
        while (!handover->ready) {
            handover->done.wait_for(lock, std::chrono::milliseconds(50));
            std::lock_guard<std::mutex> queueLock(m_lock);
            if (m_stopAsked && !handover->ready) {
                handover->abandoned = true;
                return false;
            }
        }
        m_surface = handover->surface;
    }
    if (!m_surface)
        return false;
    if (!m_surface->Usable()) {
        DropWindow(); // not over a live widget: nothing would show
        return false;
    }
    // A resize of the video window is command 1 for this thread, which then
    // draws the view at the new size even while no new picture comes.
    connect(
        m_surface, &COpenGLSurface::resized, this, [this] { Queue(Init); }, Qt::DirectConnection);
    if (m_context)
        return true; // kept from the window before
    m_context = new QOpenGLContext;
    m_context->setFormat(COpenGLSurface::Format());
    if (!m_context->create()) {
        DropContext();
        return false;
    }
    return true;
}

bool COpenGLThread::MakeCurrent()
{
    if (!m_context || !m_surface || !m_surface->Usable())
        return false;
    return m_context->makeCurrent(m_surface->Offscreen());
}

bool COpenGLThread::RenewSurface()
{
    // A new window over the video window; the context and the renderer's GL
    // objects in it stay, and the last picture is drawn again.
    if (!MakeContext(true))
        return false;
    InitView();
    if (!m_drawPicture.empty()) {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!m_pictureWaiting) {
            m_picture = m_drawPicture;
            m_pictureWaiting = true;
            m_pictureArrivalUs = NowUs();
        }
    }
    return true;
}

void COpenGLThread::DropWindow()
{
    if (m_context && QOpenGLContext::currentContext() == m_context)
        m_context->doneCurrent();
    if (m_surface) {
        disconnect(m_surface, nullptr, this, nullptr);
        if (QThread::currentThread() == m_surface->thread())
            delete m_surface;
        else
            m_surface->deleteLater();
        m_surface = nullptr;
    }
}

void COpenGLThread::DropContext()
{
    // The framebuffer with the context current, then the context; the
    // surface goes later, on the GUI thread.
    if (m_fbo) {
        const bool current = MakeCurrent();
        delete m_fbo;
        m_fbo = nullptr;
        if (current)
            m_context->doneCurrent();
    }
    DropWindow();
    delete m_context;
    m_context = nullptr;
}

void COpenGLThread::ReleaseRenderer()
{
    if (!m_renderer)
        return;
    // With the context current the renderer deletes its GL objects too;
    // otherwise they go with the context.
    const bool current = MakeCurrent();
    Fennic_Release(m_renderer);
    if (current)
        m_context->doneCurrent();
    m_renderer = nullptr;
    m_hasRenderer = false;
}

void COpenGLThread::ApplyParameters()
{
    uint8_t params[kParameterBytes];
    {
        std::lock_guard<std::mutex> lock(m_lock);
        std::memcpy(params, m_params, sizeof params);
    }
    const int lens = params[1];
    const int type = Fennic_GetType(m_renderer);
    if ((lens == 1 || lens == 2) && type != 0)
        Fennic_SetType(m_renderer, 0);
    else if (lens == 3 && type != 1)
        Fennic_SetType(m_renderer, 1);
    emit setVRFishType(lens, Fennic_GetCameraMount(m_renderer), Fennic_GetShape(m_renderer));
    Fennic_SetFecParams(m_renderer, Int16At(params + 2), Int16At(params + 4), Int16At(params + 6), Int16At(params + 8),
                        Int16At(params + 10));
}

void COpenGLThread::InitView()
{
    m_viewWidth = m_surface->Width();
    m_viewHeight = m_surface->Height();
    Fennic_Init(m_renderer, m_viewWidth, m_viewHeight);
}

void COpenGLThread::CheckGlErrors()
{
    m_glErrors += OpenGLProbe::DrainErrors();
}

void COpenGLThread::DrawNow()
{
    if (!m_renderer)
        return;
    if (m_surface) {
        if (MakeCurrent()) {
            DrawFrame();
            return;
        }
        DropWindow();
    }
    // The video window went (or its surface failed): a new surface over the
    // video window, should one with that id be there again.
    const int64_t now = NowUs();
    if (now < m_nextRenewUs)
        return;
    m_nextRenewUs = now + 100000;
    if (RenewSurface())
        DrawNow();
}

void COpenGLThread::DrawFrame()
{
    const int w = m_surface->Width(), h = m_surface->Height();
    if (w != m_viewWidth || h != m_viewHeight)
        InitView();
    int pw = 0, ph = 0;
    bool fresh = false;
    int64_t arrival = 0;
    DrawObserver observer;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_pictureWaiting) {
            std::swap(m_picture, m_drawPicture);
            pw = m_pictureWidth;
            ph = m_pictureHeight;
            m_pictureWaiting = false;
            fresh = true;
            arrival = m_pictureArrivalUs;
        }
        observer = m_observer;
    }
    if (!m_fbo || m_fbo->size() != QSize(w, h)) {
        delete m_fbo;
        m_fbo = new QOpenGLFramebufferObject(w, h, QOpenGLFramebufferObject::Depth);
    }
    if (!m_fbo->isValid() || !m_fbo->bind()) {
        m_context->doneCurrent();
        CheckGlErrors();
        return;
    }
    if (fresh)
        Fennic_SetYUV420PTexture(m_renderer, m_drawPicture.data(), int(m_drawPicture.size()), pw, ph);
    Fennic_Drawself(m_renderer);
    if (observer)
        observer(w, h);
    // The picture goes to the GUI thread as an image; nothing is drawn
    // into a window from this thread.
    const QImage image = m_fbo->toImage();
    m_fbo->release();
    m_context->doneCurrent();
    const bool shown = m_surface->Present(image, &m_draws);
    if (fresh) {
        const int64_t delay = NowUs() - arrival;
        m_delaySumUs += delay;
        ++m_delayCount;
        if (delay > m_delayMaxUs.load())
            m_delayMaxUs = delay;
    }
    CheckGlErrors();
    if (!shown)
        DropWindow(); // the video window went: no surface for it any more
}

void COpenGLThread::Execute(const Item &item, bool *ended)
{
    switch (item.command) {
    case Create: {
        if (m_renderer)
            return;
        if (!MakeContext())
            return;
        bool ready = false;
        if (MakeCurrent()) {
            ready = OpenGLProbe::InitGlew();
            if (ready) {
                OpenGLProbe::SetInitialState();
                CheckGlErrors();
            } else {
                qDebug() << "glewInit error!";
            }
            m_context->doneCurrent();
        }
        if (!ready) {
            DropContext();
            return;
        }
        m_renderer = Fennic_Create();
        Fennic_SetAttribute(m_renderer, "COPYRIGHT", kNotice);
        Fennic_SetAttribute(m_renderer, "PLATFORM", "Windows");
        Fennic_Prepare(m_renderer);
        InitView();
        m_hasRenderer = true;
        return;
    }
    case Init:
        if (m_renderer && m_surface)
            InitView();
        return;
    case Parameters:
        if (m_renderer)
            ApplyParameters();
        return;
    case Rectangles:
        if (m_renderer) {
            // An empty rectangle clears the previous set.
            Fennic_DisplayRect(m_renderer, 0, 0, 0, 0, kRectangleSpace, kRectangleSpace);
            for (const DisplayRectangle &r : StoredRectangles())
                Fennic_DisplayRect(m_renderer, r.left, r.top, r.right, r.bottom, kRectangleSpace, kRectangleSpace);
        }
        return;
    case Release:
        ReleaseRenderer();
        DropContext();
        *ended = true;
        return;
    default:
        if (item.call && m_renderer)
            item.call();
        return;
    }
}

void COpenGLThread::run()
{
    m_tid = long(syscall(SYS_gettid));
    bool ended = false;
    while (!ended) {
        std::deque<Item> batch;
        bool picture = false;
        {
            std::unique_lock<std::mutex> lock(m_lock);
            m_wake.wait(lock, [&] { return !m_queue.empty() || m_pictureWaiting || m_stopAsked; });
            batch.swap(m_queue);
            picture = m_pictureWaiting;
            if (m_stopAsked && (batch.empty() || batch.back().command != Release))
                batch.push_back({Release, {}});
        }
        // One draw per turn, however many pictures and view changes came.
        bool draw = picture;
        for (const Item &item : batch) {
            if (ended)
                break;
            Execute(item, &ended);
            draw = draw || item.command != Release;
        }
        if (!ended && draw)
            DrawNow();
    }
    m_tid = 0;
    m_stopped = true;
    m_fence.markFinished();
}

bool COpenGLThread::ShadingLanguageSupported(const char *version)
{
    if (!version)
        return false;
    char *end = nullptr;
    const long major = std::strtol(version, &end, 10);
    if (end == version || *end != '.')
        return false;
    const char *minorText = end + 1;
    const long minor = std::strtol(minorText, &end, 10);
    if (end == minorText)
        return false;
    // "1.5" and "1.50" are the same version: the minor has two digits.
    const long minor2 = end - minorText == 1 ? minor * 10 : minor;
    return major * 100 + minor2 >= 150;
}

bool COpenGLThread::testOpenGLSupport()
{
    // Only the X platform with GLX gives the renderer a context; offscreen
    // and others use the software path.
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!app || QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    std::string version;
    if (!OpenGLProbe::ReadShadingLanguageVersion(&version))
        return false;
    return ShadingLanguageSupported(version.c_str());
}
