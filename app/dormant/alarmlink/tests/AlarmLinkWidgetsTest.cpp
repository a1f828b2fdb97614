// The alarm-link project node and the alarm video window.
#include "CAlarmLinkNodeWidget.h"
#include "CAlarmWidget.h"
#include "CTourNodeWnd.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// A node without a project reports -1. The spies keep collecting over both halves, so the clicks
// after setProject are found at position 1.
TEST(AlarmLinkNode, SignalsCarryTheProjectIndexBeforeAndAfterSetProject)
{
    CAlarmLinkNodeWidget node(nullptr);
    node.resize(160, 120);
    node.show();
    QSignalSpy edits(&node, &CAlarmLinkNodeWidget::edit);
    QSignalSpy removes(&node, &CAlarmLinkNodeWidget::remove);
    EXPECT_EQ(node.titleLabel()->text(), "Project 1");
    QTest::mouseClick(node.miniature(), Qt::LeftButton);
    QTest::mouseClick(node.closeButton(), Qt::LeftButton);
    ASSERT_EQ(edits.count(), 1);
    ASSERT_EQ(removes.count(), 1);
    EXPECT_EQ(edits.at(0).at(0).toInt(), -1);
    EXPECT_EQ(removes.at(0).at(0).toInt(), -1);

    AlarmLinkSetInfo info;
    info.nWndNum = 9;
    info.strName = "Yard";
    node.setProject(3, info);
    EXPECT_EQ(node.titleLabel()->text(), "Alarm Link Project") << "the project's name is not shown";
    EXPECT_EQ(node.miniature()->wndNum(), 9);
    QTest::mouseClick(node.miniature(), Qt::LeftButton);
    QTest::mouseClick(node.closeButton(), Qt::LeftButton);
    EXPECT_EQ(edits.at(1).at(0).toInt(), 3);
    EXPECT_EQ(removes.at(1).at(0).toInt(), 3);
}

TEST(AlarmVideoWindow, TheStopButtonActivatesTheWindowBeforeAskingForItsStop)
{
    CAlarmWidget window(nullptr, 2);
    window.resize(320, 240);
    window.show();
    // Both signals go into one list, because two separate spies could count them but not tell
    // which came first.
    std::vector<std::pair<std::string, void *>> order;
    QObject::connect(&window, &CVideoWidget::sig_activWnd, [&](void *h) { order.push_back({"active", h}); });
    QObject::connect(&window, &CVideoWidget::sig_OnBtnClick, [&](void *h, Btn_Type_EX type) {
        order.push_back({type == Btn_Stop ? "stop" : "other", h});
    });
    ASSERT_EQ(window.stopButton()->parentWidget(), window.bar());
    EXPECT_LE(window.stopButton()->maximumWidth(), 18);
    QTest::mouseClick(window.stopButton(), Qt::LeftButton);
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(order[0].first, "active");
    EXPECT_EQ(order[1].first, "stop");
    // Without this check the two comparisons below would also hold if the handles were all null.
    EXPECT_NE(order[0].second, nullptr);
    EXPECT_EQ(order[0].second, window.handle());
    EXPECT_EQ(order[1].second, window.handle());
}

// A plain base widget serves as the yardstick: selecting the alarm window must match setSelected
// with false as its second argument. Neither window is ever shown, so a selection that shows the
// window would make the visibility differ.
TEST(AlarmVideoWindow, SelectingIsTheBaseSelectionWithoutShowing)
{
    CAlarmWidget alarm(nullptr, 0);
    CVideoWidget base(nullptr, 0, 5, 0);
    for (bool on : {true, false}) {
        alarm.selectWindow(on);
        base.setSelected(on, false);
        EXPECT_EQ(alarm.isSelected(), on);
        EXPECT_EQ(alarm.isSelected(), base.isSelected());
        EXPECT_EQ(alarm.isVisible(), base.isVisible());
    }
}

TEST(AlarmVideoWindow, TheStopPictureIsThere)
{
    CAlarmWidget window(nullptr, 0);
    // A missing resource gives a null pixmap without any error, so the button would merely lose
    // its picture unnoticed.
    EXPECT_FALSE(QPixmap(":/resources/images/stop.png").isNull());
}

} // namespace
