// The restore-defaults page over the facade and the real library with a
// simulated recorder: the groups the device offers and the restore order it
// receives.
#include "CDeviceConfigWidget.h"
#include "CDeviceTreeWidget.h"
#include "CMessageBox.h"
#include "CResumeDefaultConfig.h"
#include "DevSimFleet.h"
#include "FleetFacade.h"
#include "FleetPage.h"
#include "SimulatedGrid.h"

#include <QCheckBox>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Checks that the restore-defaults page asks before it acts and sends the right bytes. The test
// ticks two groups, answers the question with No and then with Yes, and looks at the calls the
// simulated recorder has noted. The question is answered by a hook, so no dialog blocks the run.
// As the order travels asynchronously, its arrival is awaited.
constexpr char Address[] = "127.0.0.12"; // "Demo DVR"
constexpr int RestoreOrder = 2900 + 40;  // the device's command for a restore

int fleetId()
{
    return fleetpage::fleetId(Address);
}

// Filters a copy of the device's noted calls by command and keeps their order, so last() is the
// newest restore.
QList<devsim::Device::NotedCall> restores()
{
    devsim::Device d;
    devsim::Fleet::instance().device(fleetId(), &d);
    QList<devsim::Device::NotedCall> out;
    for (const auto &n : d.noted)
        if (n.command == RestoreOrder)
            out.append(n);
    return out;
}

} // namespace

TEST(ResumeDefaultFleet, TheDeviceReceivesTheTickedGroupsAfterTheQuestion)
{
    auto live = std::make_unique<SimulatedGrid>();
    ASSERT_TRUE(live->addDevice(Address, 34567, "Demo DVR", 10000));
    const int device = live->deviceId();
    fleetfacade::start();
    // The hook reads this variable at each question: 1 stands for No, and the later change to 0
    // makes the next answer Yes.
    int answer = 1;
    CMessageBox::setExecHook([&](CMessageBox &) { return answer; });
    {
        CDeviceConfigWidget window;
        window.resize(1200, 800);
        window.show();
        emit window.deviceTree()->channelClicked(device, -1);
        window.onFunctionSelected(37);
        auto *page = qobject_cast<CResumeDefaultConfig *>(window.page(37));
        ASSERT_TRUE(page);
        ASSERT_TRUE(SimulatedGrid::waitFor([&] { return page->readSucceeded(); }, 8000));
        // A recorder with cameras of its own offers all three groups.
        for (const char *name : {"checkBoxCommConfig", "checkBoxCameraPara", "checkBoxEncodeConfig"})
            EXPECT_TRUE(page->findChild<QCheckBox *>(name)->isVisibleTo(page)) << name;

        QToolButton *apply = nullptr;
        for (QToolButton *b : page->findChildren<QToolButton *>())
            if (b->text() == QLatin1String("Apply"))
                apply = b;
        ASSERT_TRUE(apply);
        page->findChild<QCheckBox *>("checkBoxRecordConfig")->click();
        page->findChild<QCheckBox *>("checkBoxAlarmConfig")->click();
        apply->click(); // answered No
        // The condition is never true, so the full 300 ms pass. A restore sent in spite of the No
        // gets time to arrive and be caught.
        SimulatedGrid::waitFor([] { return false; }, 300);
        EXPECT_TRUE(restores().isEmpty());

        answer = 0;
        // The ticks from before are still set, as the refused question must not clear them.
        apply->click();
        ASSERT_TRUE(SimulatedGrid::waitFor([] { return !restores().isEmpty(); }, 8000));
        const QByteArray sent = restores().last().bytes;
        // Guards the comparison of the first 14 bytes; anything after them is not compared.
        ASSERT_GE(sent.size(), 14);
        // One byte per flag: 0 to 2, 5 and 8 are 1 and the other nine are 0. Comparing as hex
        // keeps a failure readable.
        QByteArray expected(14, '\0');
        expected[0] = expected[1] = expected[2] = 1; // offered groups, as read
        expected[5] = 1;                             // record
        expected[8] = 1;                             // alarm
        EXPECT_EQ(sent.left(14).toHex(), expected.toHex());
    }
    // The hook refers to the local answer, so it must be removed before the test returns.
    CMessageBox::setExecHook(nullptr);
    fleetfacade::detach();
    live.reset();
    fleetfacade::stop();
}
