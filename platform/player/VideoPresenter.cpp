#include "VideoPresenter.h"

#include "VideoLayer.h"

#include <QApplication>
#include <chrono>

namespace torvin::player {

namespace {
// The queued call reaches the GUI thread through QtCore's posted-event queue,
// whose lock ThreadSanitizer cannot see, so the call's captured state (written
// by the posting thread, read and freed by the GUI thread) would look
// unordered. The poster holds this lock while the call is made and queued;
// the GUI thread takes it before touching the call's state, which orders the
// two in a form every tool understands.
std::mutex &postLock()
{
    static std::mutex lock;
    return lock;
}
} // namespace

void VideoPresenter::post(std::function<void(VideoPresenter &)> fn)
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app)
        return; // no widgets in this process: decode only
    std::weak_ptr<VideoPresenter> weak = weak_from_this();
    std::lock_guard<std::mutex> lock(postLock());
    QMetaObject::invokeMethod(
        app,
        [weak = std::move(weak), fn = std::move(fn)]() {
            {
                std::lock_guard<std::mutex> handedOver(postLock());
            }
            if (auto self = weak.lock())
                fn(*self);
        },
        Qt::QueuedConnection);
}

void VideoPresenter::attach(WId window)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_window = window;
        m_pending = QImage();
    }
    if (window) { // the delays are measured per showing
        m_delaySumNs = 0;
        m_delayCount = 0;
        m_maxDelayNs = 0;
    }
    post([window](VideoPresenter &self) { self.guiAttach(window); });
}

WId VideoPresenter::window() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_window;
}

void VideoPresenter::guiAttach(WId window)
{
    QWidget *target = window ? QWidget::find(window) : nullptr;
    if (m_layer && m_layer->parentWidget() == target)
        return;
    delete m_layer.data();
    QSize size;
    if (target) {
        m_layer = new VideoLayer(target);
        std::weak_ptr<VideoPresenter> weak = weak_from_this();
        m_layer->sizeChanged = [weak](const QSize &s) {
            if (auto self = weak.lock()) {
                std::lock_guard<std::mutex> lock(self->m_mutex);
                self->m_targetSize = s;
            }
        };
        size = target->size();
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_targetSize = size;
}

void VideoPresenter::present(const QImage &image, qint64 arrivalNs)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_window || !m_visible)
            return;
        m_pending = image;
        m_pendingArrival = arrivalNs;
        if (m_posted) {
            ++m_replaced;
            return;
        }
        m_posted = true;
    }
    post([](VideoPresenter &self) { self.guiDeliver(); });
}

void VideoPresenter::guiDeliver()
{
    QImage image;
    qint64 arrival;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        image = std::move(m_pending);
        m_pending = QImage();
        m_posted = false;
        arrival = m_pendingArrival;
    }
    if (m_layer && !image.isNull()) {
        m_layer->showFrame(image);
        ++m_delivered;
        if (arrival > 0) {
            const qint64 delay = std::chrono::steady_clock::now().time_since_epoch().count() - arrival;
            m_delaySumNs += delay;
            ++m_delayCount;
            qint64 seen = m_maxDelayNs.load();
            while (delay > seen && !m_maxDelayNs.compare_exchange_weak(seen, delay)) {
            }
        }
    }
}

double VideoPresenter::meanDelayMs() const
{
    const quint64 n = m_delayCount.load();
    return n ? double(m_delaySumNs.load()) / double(n) / 1e6 : 0.0;
}

bool VideoPresenter::waiting() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_posted;
}

QSize VideoPresenter::targetSize() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_targetSize;
}

void VideoPresenter::setVisible(bool visible)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_visible = visible;
    }
    post([visible](VideoPresenter &self) {
        if (self.m_layer && !visible)
            self.m_layer->hide();
    });
}

} // namespace torvin::player
