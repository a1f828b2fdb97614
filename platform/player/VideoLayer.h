#pragma once

#include <QImage>
#include <QWidget>

namespace torvin::player {

// The child widget that shows a port's pictures over the window the player
// was given. It lets every mouse event through to that window and follows its
// size. GUI thread only.
class VideoLayer : public QWidget
{
    Q_OBJECT
public:
    explicit VideoLayer(QWidget *target);

    // source: the part of the picture to show (digital zoom); null for all.
    void showFrame(const QImage &image, const QRect &source);
    quint64 shownFrames() const { return m_shown; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QImage m_image;
    QRect m_source;
    quint64 m_shown = 0;
};

} // namespace torvin::player
