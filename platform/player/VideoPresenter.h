#pragma once

#include <QImage>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <atomic>
#include <memory>
#include <mutex>

namespace torvin::player {

class VideoLayer;

// Carries a port's pictures from its decode thread to the video layer on the
// GUI thread. Pictures go as images through a queued call; a picture that
// arrives while the previous one still waits replaces it (the oldest drops).
// Nothing here paints a widget from another thread.
class VideoPresenter : public std::enable_shared_from_this<VideoPresenter>
{
public:
    // Any thread. Finds the window's widget and lays a video layer over it;
    // 0 removes the layer.
    void attach(WId window);
    void detach() { attach(0); }
    WId window() const;
    // Decode thread. arrivalNs: steady-clock time its bytes entered the
    // player (0 when unknown), to measure the delay up to the layer.
    void present(const QImage &image, qint64 arrivalNs = 0);
    // Any thread: size of the window's layer, empty while there is none.
    QSize targetSize() const;
    // Any thread: a picture is on its way to the layer, not yet taken by
    // the GUI thread; another one now would only replace it.
    bool waiting() const;
    void setVisible(bool visible);
    // Pictures handed to the layer (GUI side), for tests and measurements.
    quint64 delivered() const { return m_delivered.load(); }
    quint64 replaced() const { return m_replaced.load(); }
    // Delay from a picture's bytes entering the player to the picture
    // reaching the layer, over the pictures delivered since the last attach.
    double meanDelayMs() const;
    double maxDelayMs() const { return double(m_maxDelayNs.load()) / 1e6; }

private:
    void post(std::function<void(VideoPresenter &)> fn);
    void guiAttach(WId window);
    void guiDeliver();

    mutable std::mutex m_mutex;
    WId m_window = 0;
    QImage m_pending;
    qint64 m_pendingArrival = 0;
    bool m_posted = false;
    QSize m_targetSize;
    bool m_visible = true;
    QPointer<VideoLayer> m_layer; // GUI thread only
    std::atomic<quint64> m_delivered{0};
    std::atomic<quint64> m_replaced{0};
    std::atomic<qint64> m_delaySumNs{0};
    std::atomic<quint64> m_delayCount{0};
    std::atomic<qint64> m_maxDelayNs{0};
};

} // namespace torvin::player
