#include "CRealPlayWidget.h"

#include "CDisplayWidget.h"
#include "LiveCalls.h"
#include "LiveViewServices.h"

#include <QHBoxLayout>

namespace {
constexpr int Units = 8192;
constexpr int MaxRows = 36;
constexpr int MaxColumns = 32;
} // namespace

CRealPlayWidget::CRealPlayWidget(QWidget *parent, int pageIndex)
    : QWidget(parent), m_index(pageIndex), m_first(pageIndex * 64), m_current(pageIndex * 64)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->setSpacing(0);
    m_display = new CDisplayWidget(this, 0, m_first, 4);
    layout->addWidget(m_display);
    connect(m_display, &CDisplayWidget::activeWnd, this, &CRealPlayWidget::onActiveWnd);
    connect(m_display, &CDisplayWidget::changeStream, this, &CRealPlayWidget::onRealPlay);
}

void CRealPlayWidget::setCurrentWnd(int wnd)
{
    if (wnd < m_first || wnd > m_first + 63) {
        m_current = m_first;
        return;
    }
    m_current = wnd;
    m_display->setActiveWnd(wnd);
}

int CRealPlayWidget::chooseStream(int stream, int source) const
{
    if (source == 1 || !LiveViewServices::autoStream())
        return stream;
    const int shown = m_display->getWindowMode();
    if (shown <= 4)
        return 0;
    if (shown > 8)
        return 1;
    return m_current == m_first ? 0 : 1;
}

void CRealPlayWidget::onRealPlay(long device, int channel, int stream, int source)
{
    const LiveCalls &calls = liveCalls();
    if (calls.memoryUsageMb && calls.memoryUsageMb() > MemoryLimitMb) {
        if (calls.toast)
            calls.toast(QStringLiteral("Memory Not Enough !"));
        return;
    }
    const int s = chooseStream(stream, source);
    if (calls.stopPreview)
        calls.stopPreview(int(device), channel);
    if (calls.startPreview)
        calls.startPreview(int(device), m_current, channel, s);
    m_display->setOverlayRect(m_current, 0, 0, 0, 0);
    m_opened[{device, channel}] = m_current;
    // The next channel goes to the next window at once, not when this one's
    // motion area comes back: two quick opens land in two windows.
    m_display->activeNext(false);
}

void CRealPlayWidget::onStopRealPlay(long device, int channel)
{
    if (liveCalls().stopPreview)
        liveCalls().stopPreview(int(device), channel);
    m_opened.erase({device, channel});
}

void CRealPlayWidget::onActiveWnd(int position)
{
    setCurrentWnd(position + m_first);
    const int value = m_display->getWndValue(position);
    if (value <= 0)
        return;
    emit emitSelectDeviceChannel(value & 0xFFFFFF, value >> 24);
}

QRect CRealPlayWidget::motionOverlay(int rows, int columns, const std::vector<uint32_t> &masks)
{
    rows = std::min(rows, MaxRows);
    columns = std::min(columns, MaxColumns);
    const int cellH = Units / rows;
    const int cellW = Units / columns;
    const auto left = [&](int k) { return k * cellW; };
    const auto width = [&](int k) { return k == columns - 1 ? Units - left(k) : cellW; };
    const auto top = [&](int j) { return j * cellH; };
    const auto height = [&](int j) { return j == rows - 1 ? Units - top(j) : cellH; };
    const auto set = [&](int j, int k) { return size_t(j) < masks.size() && (masks[size_t(j)] >> k & 1u); };
    for (int j = 0; j < rows; ++j) {
        for (int k = 0; k < columns; ++k) {
            if (!set(j, k))
                continue;
            int w = 0, h = 0;
            for (int c = 0; c < columns; ++c)
                w += set(j, c) ? width(c) : 0;
            for (int r = 0; r < rows; ++r)
                h += set(r, k) ? height(r) : 0;
            return QRect(left(k), top(j), w, h);
        }
    }
    return QRect(0, 0, 0, 0);
}

void CRealPlayWidget::onMotionArea(long device, int channel, int result, bool ruleMode, bool enabled, int rows,
                                   int columns, const std::vector<uint32_t> &masks)
{
    const auto it = m_opened.find({device, channel});
    if (it == m_opened.end())
        return; // not opened by this page, or closed meanwhile
    const int wnd = it->second;
    m_opened.erase(it);
    if (result <= 0 || ruleMode || !enabled) {
        m_display->setOverlayRect(wnd, 0, 0, 0, 0);
        return;
    }
    if (rows <= 0 || columns <= 0)
        return;
    const QRect r = motionOverlay(rows, columns, masks);
    m_display->setOverlayRect(wnd, r.x(), r.y(), r.width(), r.height());
}
