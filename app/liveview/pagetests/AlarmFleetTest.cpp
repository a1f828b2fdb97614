// Alarms of the simulated fleet through the real library and the facade: the
// recorder's alarm script reaches the facade's alarm signal, which the alarm
// views hear, on the GUI thread and in the device's order.
#include "CGlobalLogic.h"
#include "CMainIni.h"
#include "DevSimFleet.h"
#include "FleetFacade.h"
#include "SettingsKeys.h"
#include "SimulatedGrid.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class AlarmFleet : public ::testing::Test
{
protected:
    void SetUp() override
    {
        live = std::make_unique<SimulatedGrid>();
        ASSERT_TRUE(live->addDevice("127.0.0.12", 34567, "Demo DVR", 10000));
        facade = fleetfacade::start();
        sim = devsim::Fleet::instance().findByAddress("127.0.0.12", 34567);
    }
    void TearDown() override
    {
        devsim::Fleet::instance().update(sim, [](devsim::Device &d) { d.alarmScript.clear(); });
        fleetfacade::detach();
        live.reset();
        fleetfacade::stop();
    }

    std::unique_ptr<SimulatedGrid> live;
    CGlobalLogic *facade = nullptr;
    int sim = 0;
};

} // namespace

TEST_F(AlarmFleet, ScriptedAlarmsReachTheFacadeSignalOnTheGuiThreadInOrder)
{
    ASSERT_GT(sim, 0);
    // Video loss is not taken up: the facade lets only taken-up types through.
    CMainIni::setValue(*SettingsKeys::alarmType(0)->takeUp, false);
    for (int type : {1, 2})
        CMainIni::setValue(*SettingsKeys::alarmType(type)->takeUp, true);
    struct Heard
    {
        Halvo_LogInfo alarm;
        QThread *thread;
    };
    std::vector<Heard> heard;
    // A receiver of the GUI thread, connected as the alarm views connect.
    QObject receiver;
    QObject::connect(facade, &CGlobalLogic::alarmInfo, &receiver, [&](Halvo_LogInfo alarm) {
        heard.push_back({alarm, QThread::currentThread()});
    });

    struct Step
    {
        int event, channel, status; // the maker's alarm event
        int type;                   // the client's alarm type; -1: not taken up
    };
    const Step script[] = {{4, 1, 1, 2}, {1, 0, 1, 1}, {5, 2, 1, -1}, {1, 3, 1, 1}, {4, 1, 0, 2}, {1, 0, 0, 1}};
    devsim::Fleet &fleet = devsim::Fleet::instance();
    fleet.update(sim, [&](devsim::Device &d) {
        d.alarmScript.clear();
        for (size_t i = 0; i < std::size(script); ++i)
            d.alarmScript.append({int(i) * 20, script[i].event, script[i].channel, script[i].status});
    });
    std::vector<Step> expected;
    for (const Step &s : script)
        if (s.type >= 0)
            expected.push_back(s);
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    fleet.startAlarmScript(sim);
    ASSERT_TRUE(SimulatedGrid::waitFor([&] { return heard.size() >= expected.size(); }, 10000)) << heard.size();
    SimulatedGrid::waitFor([] { return false; }, 300); // nothing more follows
    const qint64 after = QDateTime::currentSecsSinceEpoch();
    ASSERT_EQ(heard.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const Halvo_LogInfo &a = heard[i].alarm;
        EXPECT_EQ(heard[i].thread, QCoreApplication::instance()->thread()) << "alarm " << i;
        EXPECT_EQ(a.LogType, 1) << "alarm " << i;
        EXPECT_EQ(a.SubLogType, expected[i].type) << "alarm " << i;
        EXPECT_EQ(a.DeviceID, live->deviceId()) << "alarm " << i;
        EXPECT_EQ(a.ChannelID, expected[i].channel) << "alarm " << i;
        EXPECT_EQ(a.AlarmState, expected[i].status) << "alarm " << i;
        const qint64 at =
            QDateTime(QDate(a.Year, a.Month, a.Day), QTime(a.Hour, a.Minute, a.Second)).toSecsSinceEpoch();
        EXPECT_GE(at, before - 1) << "alarm " << i;
        EXPECT_LE(at, after + 1) << "alarm " << i;
    }
}
