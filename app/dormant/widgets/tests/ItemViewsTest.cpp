// The drag list with real mouse drags, the mode proxy model and the sheet
// delegate's painting of section rows.
#include "CListWidgetWithDrag.h"
#include "CMyListWidgetItem.h"
#include "CMyModeProxyModel.h"
#include "MyMimeData.h"
#include "SheetDelegate.h"

#include <QApplication>
#include <QDrag>
#include <QPainter>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

// What the drag runner recorded of the latest drag. The defaults describe no drag at all, so a
// case that starts none leaves started false.
struct SeenDrag
{
    bool started = false;
    QString text;
    QListWidgetItem *item = nullptr;
    bool pixmapNull = true;
    QSize pixmapSize;
    Qt::DropActions actions;
};

class DragListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Records the drag instead of running it and answers with a drop action, as QDrag::exec()
        // would, so no test waits for a real drop.
        CListWidgetWithDrag::setDragRunner([this](QDrag *drag, Qt::DropActions actions) {
            seen.started = true;
            // The cast fails for any other mime type, which leaves text and item at their defaults
            // and makes the checks fail.
            if (auto *data = qobject_cast<MyMimeData *>(drag->mimeData())) {
                seen.text = data->text();
                seen.item = data->item();
            }
            seen.pixmapNull = drag->pixmap().isNull();
            seen.pixmapSize = drag->pixmap().size();
            seen.actions = actions;
            return Qt::MoveAction;
        });
        list.resize(200, 200);
        QPixmap red(16, 16);
        red.fill(Qt::red);
        withIcon = new CMyListWidgetItem(QIcon(red), QStringLiteral("Camera 1"), &list);
        plain = new CMyListWidgetItem(QStringLiteral("Camera 2"), &list);
        list.show();
        // The item rectangles used for the mouse positions are only dependable once the list is
        // shown and laid out.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    }
    // The runner is static and captures this fixture, so it must be cleared before the fixture is
    // destroyed.
    void TearDown() override { CListWidgetWithDrag::setDragRunner(nullptr); }

    // visualItemRect() counts in viewport coordinates, which is why the mouse events go to the
    // viewport and not to the list.
    QPoint centreOf(QListWidgetItem *item) const { return list.visualItemRect(item).center(); }

    // A left press on the item, then moves of the given distance in x.
    void drag(QListWidgetItem *item, int dx)
    {
        const QPoint start = centreOf(item);
        QTest::mousePress(list.viewport(), Qt::LeftButton, Qt::NoModifier, start);
        // A move has no button of its own, but the held left button must appear in the buttons
        // argument for it to count as a drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(dx, 0)), list.viewport()->mapToGlobal(start),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        // sendEvent() returns after the event is handled, so the runner has already filled seen if
        // a drag began.
        QApplication::sendEvent(list.viewport(), &move);
        QTest::mouseRelease(list.viewport(), Qt::LeftButton, Qt::NoModifier, start + QPoint(dx, 0));
    }

    // Both items were made with the list as parent, and the list deletes them.
    CListWidgetWithDrag list;
    CMyListWidgetItem *withIcon = nullptr;
    CMyListWidgetItem *plain = nullptr;
    SeenDrag seen;
};

TEST_F(DragListTest, DragCarriesTheItemItsTextAndItsIcon)
{
    // The limit itself already starts a drag: with a distance of 10 the cases move 10, 15 and 9
    // pixels, and only the last starts nothing.
    const int far = QApplication::startDragDistance();
    const struct
    {
        const char *name;
        bool iconItem;
        int dx;
        bool started;
        bool pixmapNull;
    } cases[] = {
        {"icon item, far enough", true, far, true, false},
        {"plain item, far enough", false, far + 5, true, true},
        {"icon item, one pixel short", true, far - 1, false, true},
    };
    for (const auto &c : cases) {
        // Cleared for each case, or the last one would still see the drag before it.
        seen = SeenDrag{};
        CMyListWidgetItem *item = c.iconItem ? withIcon : plain;
        drag(item, c.dx);
        EXPECT_EQ(seen.started, c.started) << c.name;
        if (!c.started)
            continue;
        EXPECT_EQ(seen.text, item->text()) << c.name;
        EXPECT_EQ(seen.item, item) << c.name;
        EXPECT_EQ(seen.pixmapNull, c.pixmapNull) << c.name;
        if (!c.pixmapNull) {
            EXPECT_EQ(seen.pixmapSize, QSize(16, 16)) << c.name << ": the icon's largest size up to 25 x 25";
        }
        EXPECT_EQ(seen.actions, Qt::DropActions(Qt::MoveAction)) << c.name;
    }
}

TEST_F(DragListTest, RightClickReportsTheCurrentItem)
{
    QSignalSpy spy(&list, &CListWidgetWithDrag::itemRclicked);
    list.setCurrentItem(nullptr);
    // On an empty area of a list without a current item: nothing.
    const QPoint empty(100, 190);
    // Guards the chosen point: with taller rows it could fall on an item, and the test would check
    // something else.
    ASSERT_EQ(list.itemAt(empty), nullptr);
    QTest::mouseClick(list.viewport(), Qt::RightButton, Qt::NoModifier, empty);
    EXPECT_EQ(spy.count(), 0);
    // On an item: that item (it becomes current first).
    QTest::mouseClick(list.viewport(), Qt::RightButton, Qt::NoModifier, centreOf(plain));
    ASSERT_EQ(spy.count(), 1);
    // takeFirst() also empties the spy, so the next count of 1 stands for a new signal.
    EXPECT_EQ(spy.takeFirst().at(0).value<CMyListWidgetItem *>(), plain);
    // On an empty area while an item is current: the current item.
    list.setCurrentItem(withIcon);
    QTest::mouseClick(list.viewport(), Qt::RightButton, Qt::NoModifier, empty);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.takeFirst().at(0).value<CMyListWidgetItem *>(), withIcon);
}

TEST_F(DragListTest, ItemsOfAnotherTypeAreNotReportedAsTheListsOwn)
{
    QSignalSpy spy(&list, &CListWidgetWithDrag::itemRclicked);
    // A plain QListWidgetItem is both current and under the pointer, but the signal carries a
    // CMyListWidgetItem pointer, so nothing may be emitted for it.
    auto *foreign = new QListWidgetItem(QStringLiteral("other"), &list);
    list.setCurrentItem(foreign);
    QTest::mouseClick(list.viewport(), Qt::RightButton, Qt::NoModifier, centreOf(foreign));
    EXPECT_EQ(spy.count(), 0);
}

TEST(ModeProxyModel, ShowsNoRowsWhateverTheSourceHolds)
{
    QStandardItemModel source;
    for (int i = 0; i < 4; ++i) {
        auto *row = new QStandardItem(QStringLiteral("row %1").arg(i));
        row->appendRow(new QStandardItem(QStringLiteral("child")));
        source.appendRow(row);
    }
    CMyModeProxyModel proxy(3);
    proxy.setSourceModel(&source);
    EXPECT_EQ(source.rowCount(), 4);
    EXPECT_EQ(proxy.rowCount(), 0);
    EXPECT_EQ(proxy.mode(), 3);
    // Added after the proxy was connected, to check that an insertion in the source does not bring
    // up rows either.
    source.appendRow(new QStandardItem(QStringLiteral("late")));
    EXPECT_EQ(proxy.rowCount(), 0);
}

// Paints one row of the view with the delegate into a picture.
QImage paintRow(QAbstractItemDelegate &delegate, QTreeView &view, const QModelIndex &index, const QSize &size)
{
    QImage picture(size, QImage::Format_ARGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    QStyleOptionViewItem option;
    // Takes font, palette and state from the view; the rectangle and the button colour are then
    // fixed so that the expected pixels can be calculated.
    option.initFrom(&view);
    option.rect = QRect(QPoint(0, 0), size);
    option.palette.setColor(QPalette::Button, QColor(200, 200, 200));
    delegate.paint(&painter, option, index);
    // The painter has to let go of the picture before it is returned.
    painter.end();
    return picture;
}

class SheetDelegateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each section gets a child, so that it has something to expand.
        for (int i = 0; i < 3; ++i) {
            auto *section = new QStandardItem(QStringLiteral("Section %1").arg(i));
            section->appendRow(new QStandardItem(QStringLiteral("Entry %1").arg(i)));
            model.appendRow(section);
        }
        view.setModel(&model);
        view.resize(300, 200);
    }
    // Declared before the view, so the model is destroyed after the view that shows it.
    QStandardItemModel model;
    QTreeView view;
    const QSize rowSize{120, 24};
    const QColor button{200, 200, 200};
};

TEST_F(SheetDelegateTest, TopOutlineOnlyBelowAnExpandedSection)
{
    SheetDelegate delegate(&view);
    view.expand(model.index(0, 0));
    // From grey 200 the outline becomes 200 / 1.5, about 133, while the highlight would be 260 and
    // is capped at white.
    const QColor outline = button.darker(150);
    const QColor highlight = button.lighter(130);
    // Only section 0 is expanded: row 0 has nothing above it, row 1 has the expanded section, and
    // row 2 has the collapsed row 1.
    const struct
    {
        int row;
        bool topLine;
    } cases[] = {{0, false}, {1, true}, {2, false}};
    for (const auto &c : cases) {
        const QImage picture = paintRow(delegate, view, model.index(c.row, 0), rowSize);
        // Column 5 lies left of the title, whose rectangle starts at 18, so no letter can cover
        // the edge lines.
        const QColor top = picture.pixelColor(5, 0);
        const QColor second = picture.pixelColor(5, 1);
        if (c.topLine) {
            EXPECT_EQ(top.rgb(), outline.rgb()) << "row " << c.row;
            EXPECT_EQ(second.rgb(), highlight.rgb()) << "row " << c.row << ": the highlight moves a pixel down";
        } else {
            EXPECT_EQ(top.rgb(), highlight.rgb()) << "row " << c.row;
        }
        EXPECT_EQ(picture.pixelColor(5, rowSize.height() - 1).rgb(), outline.rgb())
            << "row " << c.row << ": bottom edge";
    }
}

TEST_F(SheetDelegateTest, ChildRowsPaintAsTheDefaultDelegate)
{
    SheetDelegate sheet(&view);
    QItemDelegate plainDelegate;
    view.expandAll();
    const QModelIndex child = model.index(0, 0, model.index(1, 0));
    // QImage compares pixel by pixel, so a single differing pixel in the child row would fail.
    EXPECT_EQ(paintRow(sheet, view, child, rowSize), paintRow(plainDelegate, view, child, rowSize));
    // A section row is not the default painting.
    EXPECT_NE(paintRow(sheet, view, model.index(1, 0), rowSize),
              paintRow(plainDelegate, view, model.index(1, 0), rowSize));
}

TEST_F(SheetDelegateTest, SizeHintIsTheDefaultsPlusTwoByFour)
{
    SheetDelegate sheet(&view);
    QItemDelegate plainDelegate;
    QStyleOptionViewItem option;
    option.initFrom(&view);
    const QModelIndex section = model.index(0, 0);
    // Both delegates get the same option and index, so the font's own size cancels out and only
    // the added 2 by 4 remains.
    EXPECT_EQ(sheet.sizeHint(option, section), plainDelegate.sizeHint(option, section) + QSize(2, 4));
}

} // namespace
