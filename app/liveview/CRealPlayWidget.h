#pragma once

#include <QRect>
#include <QWidget>

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

class CDisplayWidget;

// The live-view page: a live display whose windows first .. first + 63 are
// its play windows. It opens channels into its current window, chooses the
// stream, refuses to open while memory runs short and draws a newly opened
// channel's motion area as an overlay. GUI thread.
class CRealPlayWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr double MemoryLimitMb = 1150;

    CRealPlayWidget(QWidget *parent, int pageIndex);

    CDisplayWidget *display() const { return m_display; }
    int firstWnd() const { return m_first; }
    int currentWnd() const { return m_current; }
    void setCurrentWnd(int wnd);
    int chooseStream(int stream, int source) const;

    // The overlay (x, y, width, height in 1/8192 units) of a motion grid of
    // rows x columns cells, a row's mask holding its set columns as bits.
    static QRect motionOverlay(int rows, int columns, const std::vector<uint32_t> &masks);

public slots:
    void onRealPlay(long device, int channel, int stream, int source);
    void onStopRealPlay(long device, int channel);
    void onActiveWnd(int position);
    // The motion configuration of a channel opened by this page: the
    // overlay goes to the window the channel was opened in, wherever the
    // current window has moved since.
    void onMotionArea(long device, int channel, int result, bool ruleMode, bool enabled, int rows, int columns,
                      const std::vector<uint32_t> &masks);

signals:
    void emitSelectDeviceChannel(long device, int channel);

private:
    CDisplayWidget *m_display;
    const int m_index;
    const int m_first;
    int m_current;
    // Window each channel was opened in, until its motion area arrives.
    std::map<std::pair<long, int>, int> m_opened;
};
