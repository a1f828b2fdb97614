#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

namespace torvin::player {

// The child widget that shows a port's pictures over the window the player
// was given. It lets every mouse event through to that window and follows its
// size. GUI thread only.
class VideoLayer : public QWidget
{
    Q_OBJECT
public:
    explicit VideoLayer(QWidget *target);

    // The picture comes made for the layer's size; another size (the window
    // was just resized) is scaled.
    void showFrame(const QImage &image);
    // Called on the GUI thread whenever the layer's size changes.
    std::function<void(const QSize &)> sizeChanged;
    quint64 shownFrames() const { return m_shown; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QImage m_image;
    quint64 m_shown = 0;
};

} // namespace torvin::player
