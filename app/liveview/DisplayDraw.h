#pragma once

#include <QRect>
#include <QSize>
#include <QString>

#include <array>
#include <memory>
#include <mutex>

class QPainter;

// What the draw callback of a live display needs, kept apart from the
// display's widgets: the decoding thread reads it, the GUI thread writes it,
// each under the state's mutex for one step only. The callback reaches a
// state only through the registry, so a display that is gone is never drawn
// for, whatever the library still calls.
class DisplayDrawState
{
public:
    static constexpr int Windows = 64;
    static constexpr int Units = 8192;

    explicit DisplayDrawState(int firstWnd, int kind) : m_first(firstWnd), m_kind(kind) {}

    // Overlay of a position in 1/8192 units; width or height 0 removes it.
    void setOverlay(int position, int x, int y, int width, int height);
    void clearOverlay(int position);
    void clearOverlays();
    bool overlay(int position, QRect *out) const;
    // The on-screen size of a window's video frame, cached by the GUI thread.
    void setFrameSize(int position, QSize size);
    QSize frameSize(int position) const;
    void setShowBitRate(bool on);

    // Paints the overlay and the rate text of one frame of play window port
    // into painter. 0 draws nothing, 1 drew.
    int draw(int port, QPainter *painter, int pictureWidth, int pictureHeight, int frameRate, int bitRate) const;

    // The rate text for a frame rate and a bit rate in kbit/s.
    static QString rateText(int frameRate, int bitRate);

    // The library's draw callback; user is a state's registry key.
    static int drawCallback(int port, void *dc, void *window, int pictureWidth, int pictureHeight, int frameRate,
                            int bitRate, void *user);
    // Registry of states the callback may reach; after withdraw returns no
    // callback is drawing for the state and none will.
    static void enlist(const std::shared_ptr<DisplayDrawState> &state);
    static void withdraw(const DisplayDrawState *state);

private:
    struct Slot
    {
        bool present = false;
        QRect rect;
        QSize frame;
    };

    const int m_first;
    const int m_kind;
    mutable std::mutex m_mutex;
    std::array<Slot, Windows> m_slots{};
    bool m_showBitRate = false;
};

// The digital-zoom region (left, top, right, bottom in 1/8192 units) for a
// selection from p1 to p2 in a window of W x H pixels, inside the region
// cur already shown (empty: the whole picture).
QRect zoomRegion(QPoint p1, QPoint p2, int width, int height, const QRect &cur);
