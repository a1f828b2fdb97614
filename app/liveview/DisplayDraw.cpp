/*
 * Paints a green overlay rectangle and a rate text onto decoded pictures, and computes
 * digital-zoom regions. Overlays and frame sizes are stored per position; drawCallback finds the
 * state in the registry by its address and runs draw on it. A state must be enlisted before the
 * callback can reach it, and a position needs its frame size set, or draw paints nothing. One
 * mutex guards the registry, and each state has its own for its slots.
 */
#include "DisplayDraw.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <vector>

namespace {

std::mutex g_registryMutex;
std::vector<std::shared_ptr<DisplayDrawState>> &registry()
{
    static std::vector<std::shared_ptr<DisplayDrawState>> states;
    return states;
}

// The key is compared as an address and not followed. Returning a shared pointer keeps the state
// alive through the draw, even if withdraw runs meanwhile.
std::shared_ptr<DisplayDrawState> find(const void *key)
{
    std::lock_guard<std::mutex> lock(g_registryMutex);
    for (const auto &s : registry())
        if (s.get() == key)
            return s;
    return {};
}

} // namespace

void DisplayDrawState::setOverlay(int position, int x, int y, int width, int height)
{
    if (position < 0 || position >= Windows)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    Slot &s = m_slots[size_t(position)];
    // Zero in either size clears the slot; clearOverlay relies on this.
    s.present = width != 0 && height != 0;
    s.rect = s.present ? QRect(x, y, width, height) : QRect();
}

void DisplayDrawState::clearOverlay(int position)
{
    setOverlay(position, 0, 0, 0, 0);
}

void DisplayDrawState::clearOverlays()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (Slot &s : m_slots) {
        s.present = false;
        s.rect = QRect();
    }
}

bool DisplayDrawState::overlay(int position, QRect *out) const
{
    if (position < 0 || position >= Windows)
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    const Slot &s = m_slots[size_t(position)];
    if (s.present && out)
        *out = s.rect;
    return s.present;
}

void DisplayDrawState::setFrameSize(int position, QSize size)
{
    if (position < 0 || position >= Windows)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_slots[size_t(position)].frame = size;
}

QSize DisplayDrawState::frameSize(int position) const
{
    if (position < 0 || position >= Windows)
        return {};
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_slots[size_t(position)].frame;
}

void DisplayDrawState::setShowBitRate(bool on)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_showBitRate = on;
}

// Divides the bit rate by 1024 and keeps three significant digits: 1500 shows as 1.46 and 2048 as
// 2.
QString DisplayDrawState::rateText(int frameRate, int bitRate)
{
    return QStringLiteral("%1:%2FPS,%3:%4Mb/s")
        .arg(QCoreApplication::translate("CDisplayWidget", "Frame Rate"))
        .arg(unsigned(frameRate))
        .arg(QCoreApplication::translate("CDisplayWidget", "Bit Rate"))
        .arg(double(bitRate) / 1024.0, 0, 'g', 3);
}

int DisplayDrawState::draw(int port, QPainter *painter, int pictureWidth, int pictureHeight, int frameRate,
                           int bitRate) const
{
    if (!painter || port < 0 || pictureWidth <= 0 || pictureHeight <= 0)
        return 0;
    const int position = port - m_first;
    if (position < 0 || position >= Windows)
        return 0;
    Slot slot;
    bool showRate;
    {
        // The slot is copied so that painting runs without the lock and a setter need not wait for
        // it.
        std::lock_guard<std::mutex> lock(m_mutex);
        slot = m_slots[size_t(position)];
        showRate = m_showBitRate && m_kind == 0;
    }
    const int w = slot.frame.width();
    const int h = slot.frame.height();
    // A slot whose size was never set holds QSize's default of -1 by -1, so it stops here, before
    // the division.
    if (w <= 0 || h <= 0)
        return 0;
    // The painter paints the decoded picture, which the window shows scaled
    // to its frame: map the frame's pixels onto the picture's.
    painter->save();
    painter->scale(double(painter->device()->width()) / w, double(painter->device()->height()) / h);
    if (slot.present) {
        const QRect &r = slot.rect;
        // In a frame 640 wide, x at 2048 gives 640 * 2048 / 8192 = 160 frame pixels; on a device
        // 1920 wide the scale of 3 puts that at 480.
        const QPoint p1(int(double(w) * r.x() / Units), int(double(h) * r.y() / Units));
        // The width is added by hand, as QRect::right() is one less than this sum.
        const QPoint p2(int(double(w) * (r.x() + r.width()) / Units), int(double(h) * (r.y() + r.height()) / Units));
        painter->setPen(QPen(QColor(0, 255, 0), 2, Qt::SolidLine));
        painter->drawLine(p1, QPoint(p1.x(), p2.y()));
        painter->drawLine(QPoint(p1.x(), p2.y()), p2);
        painter->drawLine(p2, QPoint(p2.x(), p1.y()));
        painter->drawLine(QPoint(p2.x(), p1.y()), p1);
    }
    if (showRate) {
        const QString text = rateText(frameRate, bitRate).left(256);
        painter->setBackgroundMode(Qt::TransparentMode);
        painter->setPen(QColor(0, 255, 0));
        painter->drawText(QRect(0, 0, 10 * int(text.size()), 20),
                          Qt::TextSingleLine | Qt::TextWordWrap | Qt::AlignVCenter, text);
    }
    painter->restore();
    return 1;
}

int DisplayDrawState::drawCallback(int port, void *dc, void *, int pictureWidth, int pictureHeight, int frameRate,
                                   int bitRate, void *user)
{
    if (!user)
        return 0;
    const std::shared_ptr<DisplayDrawState> state = find(user);
    if (!state)
        return 0;
    return state->draw(port, static_cast<QPainter *>(dc), pictureWidth, pictureHeight, frameRate, bitRate);
}

void DisplayDrawState::enlist(const std::shared_ptr<DisplayDrawState> &state)
{
    std::lock_guard<std::mutex> lock(g_registryMutex);
    registry().push_back(state);
}

// Drops every entry for the state, so one enlisted twice is gone after one call.
void DisplayDrawState::withdraw(const DisplayDrawState *state)
{
    std::lock_guard<std::mutex> lock(g_registryMutex);
    auto &states = registry();
    states.erase(std::remove_if(states.begin(), states.end(), [state](const auto &s) { return s.get() == state; }),
                 states.end());
}

// The points may come in any order; width and height must not be 0, as they divide. With cur
// empty, corners (200,150) and (599,449) in an 800 by 600 window give left 2048, top 2048, right
// 6133 and bottom 6130.
QRect zoomRegion(QPoint p1, QPoint p2, int width, int height, const QRect &cur)
{
    const int left = std::min(p1.x(), p2.x());
    const int right = std::max(p1.x(), p2.x());
    const int top = std::min(p1.y(), p2.y());
    const int bottom = std::max(p1.y(), p2.y());
    const int rw = right - left + 1;
    const int rh = bottom - top + 1;
    int nl, nr, nt, nb;
    if (cur.width() > 0 && cur.height() > 0) {
        const int cw = cur.width(); // right - left + 1
        const int ch = cur.height();
        // Scales the selection into cur: if that spans 2048 to 6133, cw is 4086, so left 200 of
        // 800 gives 2048 + 1021 = 3069, and a selection 400 wide ends at 3069 + 2043 = 5112.
        nl = cur.left() + left * cw / width;
        nr = nl + cw * rw / width;
        nt = cur.top() + top * ch / height;
        nb = nt + ch * rh / height;
    } else {
        nl = left * 8192 / width;
        nr = right * 8192 / width;
        nt = top * 8192 / height;
        nb = bottom * 8192 / height;
    }
    // With cur empty, a click without a drag gives equal edges and so selects the whole picture.
    if (nl >= nr || nt >= nb)
        return QRect(QPoint(0, 0), QPoint(8192, 8192));
    return QRect(QPoint(nl, nt), QPoint(nr, nb));
}
