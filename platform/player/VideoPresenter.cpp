#include "VideoPresenter.h"

#include "VideoLayer.h"

#include <QApplication>

namespace torvin::player {

void VideoPresenter::post(std::function<void(VideoPresenter &)> fn)
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app)
        return; // no widgets in this process: decode only
    std::weak_ptr<VideoPresenter> weak = weak_from_this();
    QMetaObject::invokeMethod(
        app,
        [weak, fn]() {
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
    if (target)
        m_layer = new VideoLayer(target);
}

void VideoPresenter::present(const QImage &image)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_window || !m_visible)
            return;
        if (m_posted) {
            m_pending = image;
            ++m_replaced;
            return;
        }
        m_pending = image;
        m_posted = true;
    }
    post([](VideoPresenter &self) { self.guiDeliver(); });
}

void VideoPresenter::guiDeliver()
{
    QImage image;
    QRect source;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        image = std::move(m_pending);
        m_pending = QImage();
        m_posted = false;
        source = m_source;
    }
    if (m_layer && !image.isNull()) {
        m_layer->showFrame(image, source);
        ++m_delivered;
    }
}

void VideoPresenter::setSource(const QRect &source)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_source = source;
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
