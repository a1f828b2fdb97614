/*
 * Implements a wrapping row layout in which one routine, doLayout(), both measures and places.
 * heightForWidth() runs it as a trial that moves nothing, and setGeometry() runs it for real, so
 * the reported height and the actual rows follow the same rules. The layout owns the items handed
 * to addItem() until takeAt() gives them back.
 */
#include "FlowLayout.h"

#include <QWidget>

FlowLayout::FlowLayout(QWidget *parent, int margin, int hSpacing, int vSpacing)
    : QLayout(parent), m_hSpace(hSpacing), m_vSpace(vSpacing)
{
    setContentsMargins(margin, margin, margin, margin);
}

FlowLayout::FlowLayout(int margin, int hSpacing, int vSpacing) : m_hSpace(hSpacing), m_vSpace(vSpacing)
{
    setContentsMargins(margin, margin, margin, margin);
}

FlowLayout::~FlowLayout()
{
    // takeAt() answers null once the list is empty, which ends the loop.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

int FlowLayout::horizontalSpacing() const
{
    // A negative spacing means unset and is looked up through the parent; the result can still be
    // -1, which doLayout() resolves per item.
    return m_hSpace >= 0 ? m_hSpace : smartSpacing(QStyle::PM_LayoutHorizontalSpacing);
}

int FlowLayout::verticalSpacing() const
{
    return m_vSpace >= 0 ? m_vSpace : smartSpacing(QStyle::PM_LayoutVerticalSpacing);
}

Qt::Orientations FlowLayout::expandingDirections() const
{
    return {};
}

bool FlowLayout::hasHeightForWidth() const
{
    return true;
}

int FlowLayout::heightForWidth(int width) const
{
    return doLayout(QRect(0, 0, width, 0), true);
}

int FlowLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem *FlowLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

QSize FlowLayout::minimumSize() const
{
    // The minimum is the largest single item plus margins, since the rows can wrap down to one
    // item each.
    QSize size;
    for (const QLayoutItem *item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const
{
    return minimumSize();
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    doLayout(rect, false);
}

int FlowLayout::doLayout(const QRect &rect, bool testOnly) const
{
    const QMargins m = contentsMargins();
    const QRect effective = rect.adjusted(m.left(), m.top(), -m.right(), -m.bottom());
    int x = effective.x();
    int y = effective.y();
    int lineHeight = 0;
    for (QLayoutItem *item : m_items) {
        if (m_skipHidden && item->isEmpty())
            continue;
        const QWidget *w = item->widget();
        // Unset spacing falls back to the style's spacing between two push
        // buttons; an item without a widget (a spacer, a nested layout)
        // asks the style of the layout's own widget instead.
        const QStyle *style = w ? w->style() : (parentWidget() ? parentWidget()->style() : nullptr);
        int spaceX = horizontalSpacing();
        if (spaceX == -1)
            spaceX = style ? style->layoutSpacing(QSizePolicy::PushButton, QSizePolicy::PushButton, Qt::Horizontal) : 0;
        int spaceY = verticalSpacing();
        if (spaceY == -1)
            spaceY = style ? style->layoutSpacing(QSizePolicy::PushButton, QSizePolicy::PushButton, Qt::Vertical) : 0;
        const QSize hint = item->sizeHint();
        int nextX = x + hint.width() + spaceX;
        // The spacing after an item does not count towards the fit, and right() + 1 is the true
        // edge because QRect::right() is the last column inside. With width 100, items 40 wide and
        // spacing 10, the second ends at 90 and stays, while the third would end at 140 and wraps.
        // The lineHeight test keeps an item wider than the row from wrapping away from an empty
        // row.
        if (nextX - spaceX > effective.right() + 1 && lineHeight > 0) {
            x = effective.x();
            y = y + lineHeight + spaceY;
            nextX = x + hint.width() + spaceX;
            lineHeight = 0;
        }
        if (!testOnly)
            item->setGeometry(QRect(QPoint(x, y), hint));
        x = nextX;
        lineHeight = qMax(lineHeight, hint.height());
    }
    // Subtracting rect.y() makes this a height rather than a position. Two rows of height 20 with
    // spacing 5 and no margins give 25 + 20 = 45.
    return y + lineHeight - rect.y() + m.bottom();
}

int FlowLayout::smartSpacing(QStyle::PixelMetric pm) const
{
    QObject *parent = this->parent();
    if (!parent)
        return -1;
    if (parent->isWidgetType()) {
        auto *pw = static_cast<QWidget *>(parent);
        return pw->style()->pixelMetric(pm, nullptr, pw);
    }
    // A layout's parent is either a widget or another layout, so the cast holds here; a nested
    // layout takes over the outer one's spacing.
    return static_cast<QLayout *>(parent)->spacing();
}
