/*
 * Checks text filtering in two halves that are never connected to each other: a tree view that
 * filters its rows through a proxy model, and the input field that announces filter text. The tree
 * tests fill a source model, hand it to the view and read the result from the proxy or, for check
 * boxes, from the source item. The field tests count filterChanged signals and the clear button's
 * fade animations.
 */
#include "CMyFilterProxyModel.h"
#include "CMyFilterTreeView.h"
#include "FilterWidget.h"
#include "HintLineEdit.h"
#include "IconButton.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// A group with devices, and one device with a channel, to filter.
std::unique_ptr<QStandardItemModel> names(const QStringList &rows)
{
    auto model = std::make_unique<QStandardItemModel>();
    for (const QString &r : rows)
        model->appendRow(new QStandardItem(r));
    return model;
}

QStringList shown(const CMyFilterTreeView &view)
{
    QStringList out;
    for (int r = 0; r < view.proxy()->rowCount(); ++r)
        out << view.proxy()->index(r, 0).data().toString();
    return out;
}
} // namespace

TEST(FilterTree, PatternsMatchAsTheFilterFieldMeansThem)
{
    struct Case
    {
        const char *pattern;
        QStringList expected;
    };
    // The dot is literal, so "192.168" leaves out "192x168", and "cam" finds "Camera 1" because
    // case is ignored. An empty pattern keeps all four rows in their order.
    const Case cases[] = {
        {"192.168", {"192.168.1.10"}},
        {"cam", {"Camera 1"}},
        {"", {"192.168.1.10", "192x168", "Camera 1", "Door [2]"}},
        {"[2", {"Door [2]"}},   // no regular expression: plain text
        {"(", {}},              // plain text that no row holds
        {"^Cam", {"Camera 1"}}, // other expression characters keep their meaning
    };
    for (const Case &c : cases) {
        auto model = names({"192.168.1.10", "192x168", "Camera 1", "Door [2]"});
        CMyFilterTreeView view;
        view.setModel(model.get());
        view.patternChanged(QString::fromLatin1(c.pattern));
        EXPECT_EQ(shown(view), c.expected) << c.pattern;
    }
}

// A match in a child doesn't bring its parent along: "Gate" fits only the channel, so "Recorder"
// is hidden and the channel with it, leaving no rows.
TEST(FilterTree, ParentsAreShownOnlyWhenTheyMatch)
{
    QStandardItemModel model;
    auto *device = new QStandardItem("Recorder");
    device->appendRow(new QStandardItem("Gate"));
    model.appendRow(device);
    CMyFilterTreeView view;
    view.setModel(&model);
    view.patternChanged("Gate");
    EXPECT_EQ(view.proxy()->rowCount(), 0);
}

TEST(FilterTree, ClicksAndCheckArea)
{
    QStandardItemModel model;
    auto *item = new QStandardItem("Recorder");
    item->setCheckable(true);
    model.appendRow(item);
    CMyFilterTreeView view;
    view.setModel(&model);
    view.resize(300, 200);
    view.show();
    // Lets the shown view lay itself out, so that visualRect gives the row's real position for the
    // clicks.
    QApplication::processEvents();
    const QRect rect = view.visualRect(view.proxy()->index(0, 0));
    QSignalSpy right(&view, &CMyFilterTreeView::rightClicked);
    QSignalSpy checks(&view, &CMyFilterTreeView::checkChanged);
    QTest::mouseClick(view.viewport(), Qt::RightButton, {}, QPoint(rect.left() + 60, rect.center().y()));
    EXPECT_EQ(right.count(), 1);
    QTest::mouseClick(view.viewport(), Qt::RightButton, {}, QPoint(10, 190)); // below the rows
    EXPECT_EQ(right.count(), 1);
    // Five pixels in lies on the check box, 60 on the text. Only the first click toggles, and the
    // change reaches the source item through the proxy.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 5, rect.center().y()));
    EXPECT_EQ(item->checkState(), Qt::Checked);
    EXPECT_EQ(checks.count(), 1);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 60, rect.center().y()));
    EXPECT_EQ(item->checkState(), Qt::Checked);
    EXPECT_EQ(checks.count(), 1);
}

TEST(FilterWidget, EmitsForUserEditsClearAndShow)
{
    FilterWidget filter(nullptr, 1);
    QSignalSpy spy(&filter, &FilterWidget::filterChanged);
    filter.show();
    ASSERT_EQ(spy.count(), 1); // shown: the field's text
    QTest::keyClicks(filter.lineEdit(), "ab");
    // One signal for each key on top of the one from show(). The setText() that follows is silent,
    // so the count stays at 3 until the clear button is clicked.
    EXPECT_EQ(spy.count(), 3);
    EXPECT_EQ(spy.last()[0].toString(), "ab");
    filter.setText("code");
    EXPECT_EQ(spy.count(), 3);
    filter.clearButton()->click();
    EXPECT_EQ(spy.count(), 4);
    EXPECT_EQ(spy.last()[0].toString(), "");
    filter.reset(); // empty already
    EXPECT_EQ(spy.count(), 4);
    filter.setText("again");
    filter.hide();
    filter.show();
    EXPECT_EQ(spy.last()[0].toString(), "again");
}

TEST(FilterWidget, ClearButtonFadesOnlyAtTheEmptyBoundary)
{
    FilterWidget filter(nullptr, 0);
    filter.show();
    IconButton *button = filter.clearButton();
    // Counts the animations parented to the button, so a second fade started beside the first
    // would show up as 2.
    auto fadeCount = [button] { return button->findChildren<QAbstractAnimation *>().size(); };
    QTest::keyClick(filter.lineEdit(), 'a');
    EXPECT_EQ(fadeCount(), 1);
    QTest::keyClick(filter.lineEdit(), 'b'); // a second character starts nothing
    EXPECT_EQ(fadeCount(), 1);
    // The fade takes time, so the opacity value is polled with the event loop running, for two
    // seconds at most.
    QTRY_COMPARE_WITH_TIMEOUT(button->fader(), 1.0f, 2000);
    filter.lineEdit()->clear();
    QTRY_COMPARE_WITH_TIMEOUT(button->fader(), 0.0f, 2000);
}
