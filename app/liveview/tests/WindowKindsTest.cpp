/*
 * Drives a CVideoWnd grid through its public calls and checks how the windows it creates behave.
 * The first argument of Init decides the window class, and each test fetches a window through
 * GetWnd and FindWnd and casts it to the class expected for that argument: 6, 4, 2 or 0. A failed
 * cast ends the test at its ASSERT, before the null pointer is used. Bars are checked with
 * isHidden, which reads the widget's own hidden state, so the checks also work in the tests that
 * never show their grid.
 */
#include "CMonitorWidget.h"
#include "CPlayBackViewWidget.h"
#include "CPlayViewWidget.h"
#include "CTourViewWidget.h"
#include "CVideoFrame.h"
#include "CVideoWnd.h"
#include "QSubWidget.h"

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QSignalSpy>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdlib>

TEST(WindowKinds, TourWindowsShowTheirBarOnlyWhileSelected)
{
    CVideoWnd grid(nullptr);
    grid.Init(6, 64, 6);
    grid.SetShowWndNum(4);
    grid.resize(400, 300);
    grid.show();
    auto *first = qobject_cast<CTourViewWidget *>(grid.FindWnd(grid.GetWnd(0)));
    auto *second = qobject_cast<CTourViewWidget *>(grid.FindWnd(grid.GetWnd(1)));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->kind(), 6);
    EXPECT_FALSE(first->bar()->testAttribute(Qt::WA_TranslucentBackground)) << "style 5 keeps the bar opaque";
    grid.SetActiveWnd(0);
    EXPECT_FALSE(first->bar()->isHidden());
    // Selecting window 1 must also take the bar away from window 0, so both are checked after this
    // call.
    grid.SetActiveWnd(1);
    EXPECT_TRUE(first->bar()->isHidden());
    EXPECT_FALSE(second->bar()->isHidden());
    QSignalSpy buttons(&grid, &CVideoWnd::wndBtnClicked);
    second->closeButton()->click();
    ASSERT_EQ(buttons.count(), 1);
    // The button kind is the signal's second argument, hence at(1); the close button is reported
    // as Btn_Stop.
    EXPECT_EQ(buttons.at(0).at(1).value<Btn_Type_EX>(), Btn_Stop);
}

TEST(WindowKinds, AlarmPlayBarFollowsTheMouseOverABusyWindow)
{
    struct Case
    {
        const char *name;
        int status;
        bool barAfterEnter;
    };
    // Only the status differs between the cases: with 0 the bar stays away on entry, with 1 it
    // appears.
    const Case cases[] = {{"idle", 0, false}, {"busy", 1, true}};
    for (const Case &c : cases) {
        CVideoWnd grid(nullptr);
        grid.Init(4, 9, 6);
        auto *w = qobject_cast<CPlayBackViewWidget *>(grid.FindWnd(grid.GetWnd(0)));
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->snapshotButton()->isHidden()) << "kind 4 hides the snapshot";
        w->setWndStatus(c.status);
        // Starts from a hidden bar, so a bar seen after the enter event was shown by that event.
        w->bar()->hide();
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(w, &enter);
        EXPECT_EQ(!w->bar()->isHidden(), c.barAfterEnter) << c.name;
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(w, &leave);
        EXPECT_TRUE(w->bar()->isHidden()) << c.name;
    }
}

TEST(WindowKinds, FilePlayWindowsHaveNoCaptionRoom)
{
    CVideoWnd grid(nullptr);
    grid.Init(2, 64, 6);
    auto *w = qobject_cast<CPlayViewWidget *>(grid.FindWnd(grid.GetWnd(0)));
    ASSERT_NE(w, nullptr);
    w->resize(400, 300);
    // Caption and busy status are set first, so the bar height of 0 is checked while there is a
    // text to show.
    grid.SetWndText(grid.GetWnd(0), "Front door");
    grid.SetWndStatus(grid.GetWnd(0), 1);
    EXPECT_EQ(w->bar()->height(), 0);
    EXPECT_EQ(w->surface()->videoFrame()->y(), 0) << "the picture starts at the top";
    w->setActiveState(true);
    EXPECT_TRUE(w->isSelected());
}

TEST(WindowKinds, LiveWindowTitleFlagHoldsAcrossShows)
{
    CVideoWnd grid(nullptr);
    grid.Init(0, 64, 6);
    auto *w = qobject_cast<CMonitorWidget *>(grid.FindWnd(grid.GetWnd(0)));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->bar()->testAttribute(Qt::WA_TranslucentBackground)) << "style 6 makes the bar translucent";
    // The argument says hide, so false shows the title; no status has been set on the window yet.
    grid.HideFunction(false);
    EXPECT_FALSE(w->bar()->isHidden()) << "showing the title shows the bar even when idle";
    grid.SetWndStatus(grid.GetWnd(0), 1);
    grid.HideFunction(true);
    EXPECT_TRUE(w->bar()->isHidden());
    w->hide();
    w->show();
    EXPECT_TRUE(w->bar()->isHidden()) << "a busy window keeps its hidden title";
}

TEST(WindowKinds, LiveRecordAndAudioButtonsLookDifferentWhenOn)
{
    CVideoWnd grid(nullptr);
    grid.Init(0, 64, 6);
    auto *w = qobject_cast<CMonitorWidget *>(grid.FindWnd(grid.GetWnd(0)));
    ASSERT_NE(w, nullptr);
    // Mean colour of the picture's visible pixels.
    const auto ink = [](const QIcon &icon, QIcon::State state) {
        const QImage image = icon.pixmap(QSize(20, 20), QIcon::Normal, state).toImage();
        double r = 0, g = 0, b = 0, n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.alpha() < 128)
                    continue;
                r += c.red();
                g += c.green();
                b += c.blue();
                ++n;
            }
        // No visible pixel, as with a missing picture, gives an invalid colour instead of a
        // division by zero, and the ASSERT below reports it.
        return n > 0 ? QColor(int(r / n), int(g / n), int(b / n)) : QColor();
    };
    for (QToolButton *button : {w->recordButton(), w->audioButton()}) {
        ASSERT_TRUE(button->isCheckable());
        const QColor off = ink(button->icon(), QIcon::Off);
        // An icon without an On picture falls back on its Off one; both colours are then equal and
        // the distance is 0.
        const QColor on = ink(button->icon(), QIcon::On);
        ASSERT_TRUE(off.isValid() && on.isValid()) << button->toolTip().toStdString();
        // Sum of the three channel differences, 0 to 765: (100,100,100) against (200,60,60) gives
        // 100 + 40 + 40 = 180 and passes, against (130,130,130) it gives 90 and fails.
        const int distance =
            std::abs(on.red() - off.red()) + std::abs(on.green() - off.green()) + std::abs(on.blue() - off.blue());
        EXPECT_GT(distance, 100) << button->toolTip().toStdString() << ": on and off look alike";
    }
}
