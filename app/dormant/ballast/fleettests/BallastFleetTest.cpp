// The ballast page and its panels over the facade and the real library with
// the simulated recorder's lighting controller: the all-channel read, the
// poller's changing sensor values, a power command and a settings write
// that reach the controller, and a poller stop that joins at once.
#include "CBallastChannelSetWidget.h"
#include "CBallastConfigWidget.h"
#include "CBallastSetWidget.h"
#include "CDeviceTreeWidget.h"
#include "CLightControlDialog.h"
#include "DevSimFleet.h"
#include "FancyMessageBox.h"
#include "FleetFacade.h"
#include "SimulatedGrid.h"
#include "ui_CBallastChannelSet.h"
#include "ui_CBallastSetWidget.h"
#include "ui_CLightControlDialog.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <cstring>
#include <memory>

#include <gtest/gtest.h>

namespace {

constexpr char Address[] = "127.0.0.12"; // "Demo DVR", which has the controller
constexpr int ChannelsCommand = 2000 + 308;

Halvo_EBM_CfgAll controllerRecord()
{
    Halvo_EBM_CfgAll out{};
    for (const devsim::Device &d : devsim::Fleet::instance().devices())
        if (d.address == QLatin1String(Address)) {
            const QByteArray kept = d.configs.value({ChannelsCommand, -1});
            if (kept.size() == int(sizeof out))
                std::memcpy(&out, kept.constData(), sizeof out);
        }
    return out;
}

class BallastFleet : public ::testing::Test
{
protected:
    void SetUp() override
    {
        live = std::make_unique<SimulatedGrid>();
        ASSERT_TRUE(live->addDevice(Address, 34567, "Demo DVR", 10000));
        fleetfacade::start();
        page = std::make_unique<CBallastConfigWidget>();
        page->resize(1100, 760);
        page->show();
    }
    void TearDown() override
    {
        page.reset();
        fleetfacade::detach();
        live.reset();
        fleetfacade::stop();
    }

    CBallastSetWidget *set() const { return page->setPanel(); }
    bool waitForTitle(int k, const QString &text)
    {
        return SimulatedGrid::waitFor([&] { return set()->channelPanel(k)->form()->label_title->text() == text; },
                                      8000);
    }
    // Binds the fleet device and waits for its all-channel answer.
    void bind()
    {
        emit page->deviceTree()->channelClicked(live->deviceId(), 0);
        ASSERT_TRUE(SimulatedGrid::waitFor([&] { return set()->form()->label_Version->text() == "V1.02"; }, 8000));
    }

    std::unique_ptr<SimulatedGrid> live;
    std::unique_ptr<CBallastConfigWidget> page;
};

} // namespace

TEST_F(BallastFleet, ReadsTheControllerAndShowsThePollersChangingValues)
{
    bind();
    EXPECT_EQ(set()->boundDevice(), live->deviceId());
    // The factory channels: remote at full power, "Yard" under time and
    // temperature control, time and illumination, and a line without ballast.
    Ui::CBallastChannelSet *first = set()->channelPanel(0)->form();
    EXPECT_EQ(first->label_title->text(), QStringLiteral("1Control bus"));
    EXPECT_EQ(first->label_status->text(), QStringLiteral("100 %"));
    EXPECT_TRUE(first->btnA->isChecked());
    EXPECT_EQ(first->label_runstatus->text(), QStringLiteral("RemoteC"));
    Ui::CBallastChannelSet *second = set()->channelPanel(1)->form();
    EXPECT_EQ(second->label_title->text(), QStringLiteral("Yard"));
    EXPECT_EQ(second->label_runstatus->text(), QStringLiteral("TimeC+ TempC"));
    EXPECT_EQ(second->label_bootTime->text(), QStringLiteral("18:00"));
    EXPECT_EQ(second->label_shutdownTime->text(), QStringLiteral("06:30"));
    EXPECT_EQ(set()->channelPanel(2)->form()->label_runstatus->text(), QStringLiteral("TimeC+ illC"));
    EXPECT_FALSE(set()->channelPanel(3)->form()->btnSet->isEnabled()); // no ballast answers
    EXPECT_TRUE(set()->channelPanel(3)->abnormalBlinking());

    // The poller starts two seconds after the read and brings the sensors.
    ASSERT_TRUE(SimulatedGrid::waitFor([&] { return set()->form()->label_ill1->text() != " NC"; }, 8000));
    EXPECT_TRUE(set()->isPolling());
    EXPECT_TRUE(set()->form()->label_485Status->isHidden());
    const QString firstIllumination = set()->form()->label_ill1->text();
    const int firstPolls = set()->pollCount();
    ASSERT_TRUE(SimulatedGrid::waitFor([&] { return set()->form()->label_ill1->text() != firstIllumination; }, 8000));
    EXPECT_GT(set()->pollCount(), firstPolls);
    EXPECT_EQ(set()->form()->label_temp_1->text(), QStringLiteral("C"));
    EXPECT_FALSE(set()->form()->label_humidity->text().contains(QLatin1String("NC")));
}

TEST_F(BallastFleet, GearCommandAndSettingsWriteReachTheController)
{
    bind();
    CBallastChannelSetWidget *panel = set()->channelPanel(0);
    panel->form()->btnC->click();
    ASSERT_TRUE(SimulatedGrid::waitFor([] { return controllerRecord().Channels[0].PowerValue == 5000; }, 8000));
    // The controller holds the value before its answer reaches the page.
    EXPECT_TRUE(SimulatedGrid::waitFor(
        [] { return FancyMessageBox::Instance()->text() == QStringLiteral("Save Success !"); }, 8000))
        << FancyMessageBox::Instance()->text().toStdString();
    // Re-read of that channel only; the panel shows what the controller holds.
    ASSERT_TRUE(SimulatedGrid::waitFor(
        [&] { return set()->pendingChannel() == 0 && !set()->loadingOverlay()->isVisible(); }, 8000));
    ASSERT_TRUE(SimulatedGrid::waitFor([&] { return panel->form()->label_status->text() == "50 %"; }, 8000));
    EXPECT_TRUE(panel->form()->btnC->isChecked());
    EXPECT_EQ(controllerRecord().Channels[1].PowerValue, 5000); // "Yard" kept its own output

    // The settings dialog of channel 2, run without blocking.
    CBallastChannelSetWidget *yard = set()->channelPanel(1);
    yard->setDialogRunner([](CLightControlDialog &d) {
        d.form()->lineEdit_CName->setText(QStringLiteral("Gate"));
        d.form()->checkBox_remote->click(); // remote control
        d.form()->checkBox_lllumination->click();
        d.form()->lineEdit_lllumination->setText(QStringLiteral("1500"));
        d.form()->timeEdit_Open->setTime(QTime(20, 15));
        d.setBtnClicked();
        return d.result();
    });
    yard->form()->btnSet->click();
    ASSERT_TRUE(
        SimulatedGrid::waitFor([] { return BallastValues::name(controllerRecord().Channels[1]) == "Gate"; }, 8000));
    const Halvo_EBM_Cfg kept = controllerRecord().Channels[1];
    EXPECT_EQ(kept.ControlMode, 9);
    EXPECT_EQ(kept.IllSet, 1500);
    EXPECT_EQ(kept.BootHour, 20);
    EXPECT_EQ(kept.BootMinute, 15);
    EXPECT_EQ(kept.PowerValue, 5000); // a parameter write leaves the output alone
    ASSERT_TRUE(waitForTitle(1, QStringLiteral("Gate")));
    ASSERT_TRUE(SimulatedGrid::waitFor([&] { return yard->form()->label_runstatus->text() == "RemoteC+ illC"; }, 8000));
    EXPECT_EQ(BallastValues::name(controllerRecord().Channels[0]), QString()); // channel 1 untouched

    // Fahrenheit on one channel turns the whole panel to Fahrenheit once the
    // poller brings the controller's modes.
    CBallastChannelSetWidget *third = set()->channelPanel(2);
    third->setDialogRunner([](CLightControlDialog &d) {
        d.form()->checkBox_temp->click();
        d.form()->comboBox_temp->setCurrentIndex(1);
        d.setBtnClicked();
        return d.result();
    });
    third->form()->btnSet->click();
    ASSERT_TRUE(SimulatedGrid::waitFor([] { return controllerRecord().Channels[2].ControlMode == 22; }, 8000));
    ASSERT_TRUE(SimulatedGrid::waitFor([&] { return set()->fahrenheit(); }, 10000));
    EXPECT_EQ(set()->form()->label_temp_1->text(), QStringLiteral("F"));
    const int celsius = set()->statusRecord().Temperature1;
    EXPECT_EQ(set()->form()->label_temp1->text(), QStringLiteral("%1 ").arg(BallastValues::toFahrenheit(celsius)));
}

TEST_F(BallastFleet, PollerStopJoinsAtOnceAndForeignAnswersAreLeftAlone)
{
    bind();
    ASSERT_TRUE(SimulatedGrid::waitFor([&] { return set()->isPolling() && set()->pollCount() > 0; }, 8000));
    // The worker waits out its two seconds; the stop wakes it.
    QElapsedTimer clock;
    clock.start();
    set()->StopBallastStatusThread();
    const qint64 joinedMs = clock.elapsed();
    EXPECT_FALSE(set()->isPolling());
    EXPECT_LT(joinedMs, 200) << "stop waited for the poll period";
    std::printf("poller stop joined in %lld ms\n", static_cast<long long>(joinedMs));

    // An answer for a buffer this panel never lent, of its type and device,
    // changes nothing; a status answer of another device neither.
    const Halvo_EBM_CfgAll before = set()->record();
    Halvo_EBM_CfgAll foreign{};
    foreign.Version[0] = '9';
    set()->onDeviceConfigUpdate(live->deviceId(), -1, 308, reinterpret_cast<const char *>(&foreign),
                                int(sizeof foreign), 1);
    Halvo_EBMSensorInfo status{};
    status.Humidity = 99;
    set()->onDeviceConfigUpdate(live->deviceId() + 100, -1, 309, reinterpret_cast<const char *>(&status),
                                int(sizeof status), 1);
    QTest::qWait(50);
    EXPECT_EQ(std::memcmp(&before, &set()->record(), sizeof before), 0);
    EXPECT_NE(set()->statusRecord().Humidity, 99);
    EXPECT_EQ(set()->form()->label_Version->text(), QStringLiteral("V1.02"));

    // Unbinding (device 0) clears the panels and stops the poller.
    set()->StartBallastStatusThread();
    ASSERT_TRUE(set()->isPolling());
    emit page->deviceTree()->channelClicked(0, 0);
    EXPECT_EQ(FancyMessageBox::Instance()->text(), QStringLiteral("Device Disconnected"));
    ASSERT_TRUE(SimulatedGrid::waitFor([&] { return !set()->isPolling(); }, 500));
    EXPECT_EQ(set()->form()->label_humidity->text(), QStringLiteral(" NC"));
    EXPECT_TRUE(set()->form()->label_hum_1->isHidden());
    EXPECT_EQ(set()->channelPanel(0)->form()->label_status->text(), QStringLiteral("OFF"));

    // Destroying the page while the poller runs joins it as well.
    emit page->deviceTree()->channelClicked(live->deviceId(), 0);
    set()->StartBallastStatusThread();
    clock.restart();
    page.reset();
    EXPECT_LT(clock.elapsed(), 200);
}

TEST_F(BallastFleet, PageBindsChannelsAndShowingDrivesThePoller)
{
    QSignalSpy changed(page.get(), &CBallastConfigWidget::deviceChanged);
    QSignalSpy poller(page.get(), &CBallastConfigWidget::updateBallastThreadStatus);
    const long known = live->deviceId();
    struct Click
    {
        const char *name;
        long device;
        int channel;
        bool stopsPoller;
    } clicks[] = {
        {"a channel of the recorder", known, 1, false},
        {"the bound channel again", known, 1, false},
        {"a device the library does not know", known + 500, 0, true},
        {"a device row without channel", known + 501, -1, false},
    };
    for (const Click &c : clicks) {
        changed.clear();
        poller.clear();
        emit page->deviceTree()->channelClicked(c.device, c.channel);
        ASSERT_EQ(changed.size(), 1) << c.name; // the set panel reads again in every case
        EXPECT_EQ(changed[0][0].toLongLong(), c.device) << c.name;
        EXPECT_EQ(changed[0][1].toInt(), c.channel) << c.name;
        EXPECT_EQ(poller.size() == 1 && !poller[0][0].toBool(), c.stopsPoller) << c.name;
        if (c.device != known) {
            // The library cannot ask a device it does not know; the panel says so.
            EXPECT_TRUE(SimulatedGrid::waitFor(
                [] { return FancyMessageBox::Instance()->text().startsWith(QLatin1String("Get Fail nRet=")); }, 8000))
                << c.name;
            FancyMessageBox::showMessage(QString());
        }
    }

    // Bound to the recorder again: hiding stops the poller, showing asks for
    // it twice (once for the bound device, once whatever is bound).
    emit page->deviceTree()->channelClicked(known, 0);
    ASSERT_TRUE(SimulatedGrid::waitFor([&] { return set()->isPolling(); }, 8000));
    poller.clear();
    page->hide();
    ASSERT_EQ(poller.size(), 1);
    EXPECT_FALSE(poller[0][0].toBool());
    ASSERT_TRUE(SimulatedGrid::waitFor([&] { return !set()->isPolling(); }, 500));
    poller.clear();
    page->show();
    EXPECT_EQ(poller.size(), 2);
    EXPECT_TRUE(set()->isPolling());
}

TEST(BallastFleetWithoutController, ShowsEveryChannelAbnormalAndReportsTheRefusedWrite)
{
    auto live = std::make_unique<SimulatedGrid>();
    ASSERT_TRUE(live->addDevice("127.0.0.11", 34567, "Demo NVR", 10000)); // no lighting controller
    fleetfacade::start();
    {
        CBallastConfigWidget page;
        page.show();
        emit page.deviceTree()->channelClicked(live->deviceId(), 0);
        CBallastSetWidget *set = page.setPanel();
        ASSERT_TRUE(SimulatedGrid::waitFor([&] { return set->form()->label_Version->text() != "V1.0"; }, 8000));
        for (int k = 0; k < BallastValues::ChannelCount; ++k) {
            EXPECT_TRUE(set->channelPanel(k)->abnormalBlinking()) << k;
            EXPECT_FALSE(set->channelPanel(k)->form()->btnSet->isEnabled()) << k;
        }
        ASSERT_TRUE(SimulatedGrid::waitFor([&] { return !set->form()->label_485Status->isHidden(); }, 8000));
        EXPECT_EQ(set->form()->label_485Status->text(), QStringLiteral("485Abnormal"));
        EXPECT_EQ(set->form()->label_temp1->text(), QStringLiteral(" NC"));

        Halvo_EBM_Cfg channel = set->record().Channels[1];
        channel.PowerValue = 5000;
        set->ballastSetUpdate(&channel, 1, 0, 1);
        ASSERT_TRUE(SimulatedGrid::waitFor(
            [] { return FancyMessageBox::Instance()->text().startsWith(QLatin1String("Save Fail nRet=")); }, 8000));
        // A channel beyond the four records is no request at all.
        const QString toast = FancyMessageBox::Instance()->text();
        set->ballastSetUpdate(&channel, 4, 0, 1);
        set->refreshChannel(-2);
        QTest::qWait(100);
        EXPECT_EQ(set->pendingChannel(), 1);
        EXPECT_FALSE(set->loadingOverlay()->isVisible());
        EXPECT_EQ(FancyMessageBox::Instance()->text(), toast);
    }
    fleetfacade::detach();
    live.reset();
    fleetfacade::stop();
}
