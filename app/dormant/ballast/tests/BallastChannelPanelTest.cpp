/*
 * Drives a single channel panel with hand-made records and checks what it displays and which
 * signals it sends. Controller records enter through updateDevInfo or decInfoChange, live values
 * through updateBallastStatus, and the results are read from the form's labels and buttons.
 * Commands leave as ballastCfgChange, refreshBtnClicked and ballastStatusThreadControl, which
 * signal spies catch in place of a device. Nothing here waits on real time: the clock and the
 * dialog runner are injected, and the blink tick is called directly.
 */
#include "CBallastChannelSetWidget.h"
#include "CLightControlDialog.h"

#include "ui_CBallastChannelSet.h"
#include "ui_CLightControlDialog.h"

#include <QSignalSpy>

#include <cstring>

#include <gtest/gtest.h>

namespace {

// Builds a record whose mode and power vary while the rest stays fixed. Gears are whole percents
// and power is hundredths of a percent, so power 5000 matches gear C at 50. The name stays empty,
// which makes the panel fall back to its numbered default title.
Halvo_EBM_Cfg channel(int mode, int power)
{
    Halvo_EBM_Cfg c{};
    c.ControlMode = mode;
    c.PowerValue = power;
    c.PowerGearA = 100;
    c.PowerGearB = 80;
    c.PowerGearC = 50;
    c.PowerGearD = 20;
    c.BootHour = 18;
    c.ShutdownHour = 6;
    c.ShutdownMinute = 30;
    c.ProtectTemperature = 55;
    c.IllSet = 900;
    return c;
}

// Flattens the recorded poller signals into their first arguments, in the order sent: true asks
// for a start, false for a stop.
QList<bool> pollerAsks(const QSignalSpy &spy)
{
    QList<bool> out;
    for (const QList<QVariant> &call : spy)
        out.append(call[0].toBool());
    return out;
}

} // namespace

TEST(BallastChannelPanel, StartsDisabledUnderItsDefaultName)
{
    // The constructor takes the channel number counted from one, while channelIndex() counts from
    // zero, so number 3 gives the title "3Control bus" and index 2.
    CBallastChannelSetWidget panel(nullptr, 3);
    EXPECT_EQ(panel.form()->label_title->text(), QStringLiteral("3Control bus"));
    EXPECT_FALSE(panel.form()->btnSet->isEnabled());
    EXPECT_FALSE(panel.form()->horizontalSlider->isEnabled());
    EXPECT_TRUE(panel.form()->btnRefresh->isHidden());
    EXPECT_EQ(panel.channelIndex(), 2);
}

TEST(BallastChannelPanel, ShowsPowerGearsAndModes)
{
    // The mode is a sum of bits: 1 remote, 2 time, 4 temperature, 8 illumination, 16 Fahrenheit.
    // Mode 22 is 16 + 4 + 2, so the 55 degree limit shows as 55 * 1.8 + 32 = 131 F. With both bits
    // of mode 3 set, remote wins over time. Mode 255 counts as abnormal even though its remote bit
    // is set, and its 100 % then checks no gear.
    struct Case
    {
        const char *name;
        int mode, power;
        const char *status;
        int checkedGear; // -1: none
        bool off;
        bool enabled, watch;
        const char *run, *value, *unit;
    } cases[] = {
        {"gear C", 1, 5000, "50 %", 2, false, true, false, "RemoteC", "55 ", "C"},
        {"no gear matches", 1, 6000, "60 %", -1, false, true, false, "RemoteC", "55 ", "C"},
        {"255 is off", 1, 255, "OFF", -1, true, true, false, "RemoteC", "55 ", "C"},
        {"abnormal though bit 0", 255, 10000, "100 %", -1, false, false, false, "", "55 ", "C"},
        {"time + temperature", 6, 8000, "80 %", 1, false, true, true, "TimeC+ TempC", "55 ", "C"},
        {"time + temperature in F", 22, 2000, "20 %", 3, false, true, true, "TimeC+ TempC", "131 ", "F"},
        {"remote + illumination", 9, 10000, "100 %", 0, false, true, true, "RemoteC+ illC", "900 ", "Lux"},
        {"remote and time bits", 3, 10000, "100 %", 0, false, true, false, "RemoteC", "55 ", "C"},
        {"time only", 2, 10000, "100 %", 0, false, true, false, "TimeC", "55 ", "C"},
    };
    for (const Case &c : cases) {
        // A fresh panel for each case keeps a checked gear or a running watch from leaking into
        // the next one.
        CBallastChannelSetWidget panel(nullptr, 1);
        Halvo_EBM_Cfg r = channel(c.mode, c.power);
        panel.updateDevInfo(r);
        Ui::CBallastChannelSet *f = panel.form();
        EXPECT_EQ(f->label_status->text(), QLatin1String(c.status)) << c.name;
        QPushButton *gears[4] = {f->btnA, f->btnB, f->btnC, f->btnD};
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(gears[k]->isChecked(), k == c.checkedGear) << c.name << " gear " << k;
        EXPECT_EQ(f->btnOpen->isChecked(), c.off) << c.name;
        EXPECT_EQ(f->btnSet->isEnabled(), c.enabled) << c.name;
        EXPECT_EQ(panel.watching(), c.watch) << c.name;
        EXPECT_EQ(f->label_runstatus->text(), QLatin1String(c.run)) << c.name;
        // An abnormal channel has no control worth showing, so its value and unit are left
        // unchecked.
        if (c.enabled) {
            EXPECT_EQ(f->label_tempcontrol->text(), QLatin1String(c.value)) << c.name;
            EXPECT_EQ(f->label_3->text(), QLatin1String(c.unit)) << c.name;
        }
        EXPECT_EQ(f->label_bootTime->text(), QStringLiteral("18:00")) << c.name;
        EXPECT_EQ(f->label_shutdownTime->text(), QStringLiteral("06:30")) << c.name;
        // Showing a record is no command: the power read stays as it was.
        EXPECT_EQ(panel.channelRecord().PowerValue, c.power) << c.name;
    }
}

TEST(BallastChannelPanel, NameOfThirtyTwoBytesIsShownWhole)
{
    CBallastChannelSetWidget panel(nullptr, 1);
    Halvo_EBM_CfgAll all{};
    all.Channels[0] = channel(1, 10000);
    // Fills the whole name field and leaves no terminating NUL. The non-zero BootHour behind it
    // would show up as an extra character if the name were read as a plain C string.
    std::memset(all.Channels[0].Name, 'L', 32);
    all.Channels[0].BootHour = 'X'; // right after the name
    // Passes the record of all channels; the panel picks its own entry, here Channels[0] for
    // number 1.
    panel.decInfoChange(&all);
    EXPECT_EQ(panel.form()->label_title->text(), QString(32, QLatin1Char('L')));
}

TEST(BallastChannelPanel, PowerCommandsCarryTheChannelWithThePowerFlag)
{
    CBallastChannelSetWidget panel(nullptr, 2);
    // The offset is set before any command because it travels with each one as the third signal
    // argument.
    panel.setDeviceTimeOffset(45);
    panel.updateDevInfo(channel(1, 10000));
    QSignalSpy changes(&panel, &CBallastChannelSetWidget::ballastCfgChange);
    QSignalSpy poller(&panel, &CBallastChannelSetWidget::ballastStatusThreadControl);
    struct Step
    {
        const char *name;
        // A pointer to member lets the table name a button of the form; it is resolved against
        // this panel's form at the click.
        QPushButton *Ui::CBallastChannelSet::*button;
        int power;
    } steps[] = {
        {"gear B", &Ui::CBallastChannelSet::btnB, 8000},
        {"gear D", &Ui::CBallastChannelSet::btnD, 2000},
        {"OFF", &Ui::CBallastChannelSet::btnOpen, 0},
        {"gear A", &Ui::CBallastChannelSet::btnA, 10000},
    };
    for (const Step &s : steps) {
        changes.clear();
        poller.clear();
        (panel.form()->*(s.button))->click();
        ASSERT_EQ(changes.size(), 1) << s.name;
        // The spy stores only the pointer, so this reads the record as it stands after click() has
        // returned.
        auto *sent = changes[0][0].value<Halvo_EBM_Cfg *>();
        ASSERT_NE(sent, nullptr);
        EXPECT_EQ(sent->PowerValue, s.power) << s.name;
        // The arguments after the record are the zero-based channel index (1 for number 2), the
        // clock offset in seconds, and a flag that is 1 for a power command and 0 for a parameter
        // write.
        EXPECT_EQ(changes[0][1].toInt(), 1) << s.name;
        EXPECT_EQ(changes[0][2].toInt(), 45) << s.name;
        EXPECT_EQ(changes[0][3].toInt(), 1) << s.name;
        // Exactly one request per command, and it is a stop.
        EXPECT_EQ(pollerAsks(poller), QList<bool>{false}) << s.name;
        EXPECT_EQ((panel.form()->*(s.button))->isChecked(), true) << s.name;
    }
    // The slider: moving stores, releasing sends.
    changes.clear();
    // setValue() changes the value without a release, so sliderReleased is emitted by hand below
    // to finish the gesture. 65 percent goes out as 6500.
    panel.form()->horizontalSlider->setValue(65);
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_EQ(panel.form()->label_14->text(), QStringLiteral("65 %"));
    emit panel.form()->horizontalSlider->sliderReleased();
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes[0][0].value<Halvo_EBM_Cfg *>()->PowerValue, 6500);
}

TEST(BallastChannelPanel, SetReReadsThenOpensTheDialogAndWritesOnlyWhenAccepted)
{
    // The set button works in two steps: the click asks for a re-read, and the next record opens
    // the dialog. Both outcomes of the dialog are run through the same sequence.
    for (bool accept : {true, false}) {
        CBallastChannelSetWidget panel(nullptr, 4);
        panel.updateDevInfo(channel(1, 10000));
        int runs = 0;
        // The runner takes the place of a blocking dialog and returns its result code. The cast to
        // int below is needed because both return statements of the lambda must deduce the same
        // type.
        panel.setDialogRunner([&](CLightControlDialog &d) {
            ++runs;
            EXPECT_EQ(d.form()->lineEdit_CName->text(), QStringLiteral("4Control bus"));
            if (!accept)
                return int(QDialog::Rejected);
            // The record arrives in mode 1, remote; clicking the time box switches it to mode 2,
            // which is checked in the record sent.
            d.form()->checkBox_time->click();
            d.form()->lineEdit_CName->setText(QStringLiteral("Hall"));
            d.setBtnClicked();
            return d.result();
        });
        QSignalSpy refresh(&panel, &CBallastChannelSetWidget::refreshBtnClicked);
        QSignalSpy changes(&panel, &CBallastChannelSetWidget::ballastCfgChange);
        QSignalSpy poller(&panel, &CBallastChannelSetWidget::ballastStatusThreadControl);
        panel.form()->btnSet->click();
        ASSERT_EQ(refresh.size(), 1);
        EXPECT_EQ(refresh[0][0].toInt(), 3);
        EXPECT_EQ(runs, 0); // not before the fresh record
        // Stands in for the controller's answer to the re-read and so triggers the dialog within
        // this call.
        panel.updateDevInfo(channel(1, 10000));
        EXPECT_EQ(runs, 1) << accept;
        ASSERT_EQ(changes.size(), accept ? 1 : 0) << accept;
        if (accept) {
            auto *sent = changes[0][0].value<Halvo_EBM_Cfg *>();
            EXPECT_EQ(sent->ControlMode, 2);
            EXPECT_EQ(BallastValues::name(*sent), QStringLiteral("Hall"));
            EXPECT_EQ(changes[0][3].toInt(), 0); // a parameter write
            EXPECT_EQ(panel.form()->label_title->text(), QStringLiteral("Hall"));
            EXPECT_EQ(pollerAsks(poller).last(), false);
        } else {
            // After a rejected dialog nothing is written, so the stop is followed by a start and
            // polling can resume.
            EXPECT_EQ(pollerAsks(poller), (QList<bool>{false, true})); // asked to start in step one
        }
        // The next fresh record opens nothing.
        panel.updateDevInfo(channel(1, 10000));
        // The request to open the dialog is used up by the first record; otherwise each later read
        // would open it again.
        EXPECT_EQ(runs, 1);
    }
}

TEST(BallastChannelPanel, WatchAsksForARefreshThroughTheBootMinute)
{
    CBallastChannelSetWidget panel(nullptr, 3);
    QDateTime now(QDate(2026, 3, 1), QTime(17, 59, 30));
    // Captures now by reference, so changing the variable later moves the panel's clock.
    panel.setClock([&] { return now; });
    panel.updateDevInfo(channel(6, 8000)); // time and temperature control, boot 18:00
    ASSERT_TRUE(panel.watching());
    QSignalSpy refresh(&panel, &CBallastChannelSetWidget::refreshBtnClicked);
    // The comparison is by hour and minute, so each tick from 18:00:00 to 18:00:59 asks for a
    // refresh, and 17:59:59 and 18:01:00 do not. The last row shows that the shutdown minute,
    // 06:30, counts as well.
    struct Tick
    {
        QTime at;
        bool asks;
    } ticks[] = {{QTime(17, 59, 59), false}, {QTime(18, 0, 0), true},  {QTime(18, 0, 30), true},
                 {QTime(18, 0, 59), true},   {QTime(18, 1, 0), false}, {QTime(6, 30, 10), true}};
    for (const Tick &t : ticks) {
        refresh.clear();
        now.setTime(t.at);
        panel.blinkStatus();
        ASSERT_EQ(refresh.size(), t.asks ? 1 : 0) << t.at.toString().toStdString();
        if (t.asks) {
            EXPECT_EQ(refresh[0][0].toInt(), 2);
        }
    }
    // The controller's clock, not the PC's: an offset moves the minute.
    panel.setDeviceTimeOffset(3600);
    // 17:00:10 plus the offset of 3600 seconds is 18:00:10 on the controller, inside the boot
    // minute.
    now.setTime(QTime(17, 0, 10));
    refresh.clear();
    panel.blinkStatus();
    EXPECT_EQ(refresh.size(), 1);
}

TEST(BallastChannelPanel, ProtectionAndAbnormalStatesBlink)
{
    CBallastChannelSetWidget panel(nullptr, 1);
    // isVisible() is false for a child of a hidden window, so the panel must be shown before the
    // blinking can be observed.
    panel.show();
    Halvo_EBM_Cfg r = channel(6, 5000);
    r.AlarmState = 225;
    panel.updateDevInfo(r);
    ASSERT_TRUE(panel.protectionBlinking());
    QList<bool> shown;
    for (int i = 0; i < 4; ++i) {
        panel.blinkStatus();
        shown.append(panel.form()->label_tempcontrol->isVisible());
    }
    // The value starts out visible, so the first tick hides it. The abnormal label below runs the
    // other way round, and its first tick shows it.
    EXPECT_EQ(shown, (QList<bool>{false, true, false, true}));

    // Mode 0 makes the channel abnormal, and this record also carries no alarm, so one update ends
    // the first blinking and starts the second.
    panel.updateDevInfo(channel(0, 0));
    ASSERT_TRUE(panel.abnormalBlinking());
    shown.clear();
    for (int i = 0; i < 4; ++i) {
        panel.blinkStatus();
        shown.append(panel.form()->label_channelStatus->isVisible());
    }
    EXPECT_EQ(shown, (QList<bool>{true, false, true, false}));
    EXPECT_TRUE(panel.form()->label_tempcontrol->isVisible()); // protection over: shown again
}

TEST(BallastChannelPanel, StatusRecordShowsTheChannelWithoutChangingItsRecord)
{
    CBallastChannelSetWidget panel(nullptr, 2);
    panel.updateDevInfo(channel(1, 10000));
    // The status record holds one array per quantity, indexed from zero, so panel number 2 reads
    // entry 1. Times are packed as hour * 100 + minute: 1945 is 19:45 and 510 is 05:10.
    Halvo_EBMSensorInfo s{};
    s.ChannelMode[1] = 6;
    s.ChannelPower[1] = 5000;
    s.ChannelBootTime[1] = 1945;
    s.ChannelShutdownTime[1] = 510;
    s.ChannelTemperature[1] = 31;
    s.ChannelIllumination[1] = 700;
    QSignalSpy poller(&panel, &CBallastChannelSetWidget::ballastStatusThreadControl);
    panel.updateBallastStatus(&s);
    EXPECT_EQ(panel.form()->label_status->text(), QStringLiteral("50 %"));
    EXPECT_EQ(panel.form()->label_bootTime->text(), QStringLiteral("19:45"));
    EXPECT_EQ(panel.form()->label_shutdownTime->text(), QStringLiteral("05:10"));
    EXPECT_EQ(panel.form()->label_tempcontrol->text(), QStringLiteral("31 "));
    // Live values are for display only; the stored record must keep its power, since it is what
    // later commands are built from.
    EXPECT_EQ(panel.channelRecord().PowerValue, 10000);
    EXPECT_TRUE(poller.isEmpty());
    // 31 C is 87.8 F, shown rounded as 88. The unit follows this switch, as the status mode 6 has
    // no Fahrenheit bit.
    panel.setFahrenheit(true);
    panel.updateBallastStatus(&s);
    EXPECT_EQ(panel.form()->label_tempcontrol->text(), QStringLiteral("88 "));
    EXPECT_EQ(panel.form()->label_3->text(), QStringLiteral("F"));
}

TEST(BallastChannelPanel, ClearBlanksThePanel)
{
    CBallastChannelSetWidget panel(nullptr, 1);
    panel.updateDevInfo(channel(6, 8000));
    panel.clearBallastCfg();
    EXPECT_EQ(panel.form()->label_status->text(), QStringLiteral("OFF"));
    EXPECT_EQ(panel.form()->label_14->text(), QStringLiteral("0 %"));
    EXPECT_TRUE(panel.form()->label_bootTime->text().isEmpty());
    EXPECT_TRUE(panel.form()->label_runstatus->text().isEmpty());
    EXPECT_FALSE(panel.form()->btnB->isChecked());
    // The status reads OFF, but the OFF button stays unchecked: that state belongs to a record
    // whose power is off, not to a blank panel.
    EXPECT_FALSE(panel.form()->btnOpen->isChecked());
}

TEST(BallastChannelPanel, SummaryFromTheDialogAndStateFromAMask)
{
    // Here the summary comes from the dialog's fields through updateData(), without a controller
    // record reaching the panel.
    struct Case
    {
        const char *name;
        bool illumination;
        bool fahrenheit;
        const char *value;
        const char *kind;
    } cases[] = {
        {"illumination", true, false, "1500 Lux", "illumination control"},
        {"temperature in F", false, true, "131 F", "temp control"},
        {"temperature in C", false, false, "55 C", "temp control"},
    };
    for (const Case &c : cases) {
        CBallastChannelSetWidget panel(nullptr, 2);
        CLightControlDialog *d = panel.dialog();
        d->show();
        d->initLightSet(channel(1, 10000));
        d->form()->checkBox_time->click();
        if (c.illumination) {
            d->form()->checkBox_lllumination->click();
            d->form()->lineEdit_lllumination->setText(QStringLiteral("1500"));
        } else {
            d->form()->checkBox_temp->click();
            // The number is typed before the unit changes, because switching to Fahrenheit
            // converts what is in the field: 55 becomes 131.
            d->form()->lineEdit_temp->setText(QStringLiteral("55"));
            if (c.fahrenheit)
                d->form()->comboBox_temp->setCurrentIndex(1);
        }
        d->form()->lineEdit_C->setText(QStringLiteral("45"));
        d->setBtnClicked();
        panel.updateData();
        EXPECT_EQ(panel.form()->label_tempcontrol->text(), QLatin1String(c.value)) << c.name;
        EXPECT_EQ(panel.form()->label_Ctype->text(), QLatin1String(c.kind)) << c.name;
        EXPECT_TRUE(panel.form()->label_runstatus->text().startsWith(QLatin1String("TimeC"))) << c.name;
        EXPECT_EQ(panel.gear(2), 45) << c.name;
        // updateData() leaves the boot time alone, so it is still blank on a panel that has shown
        // no record.
        EXPECT_TRUE(panel.form()->label_bootTime->text().isEmpty()) << c.name;
    }

    CBallastChannelSetWidget panel(nullptr, 2);
    panel.updateChannelStatus(0x2); // bit of channel index 1
    EXPECT_EQ(panel.form()->label_channelStatus->text(), QStringLiteral("channelAbnormal"));
    EXPECT_TRUE(panel.form()->btnSet->isEnabled());
    // 0x5 sets bits 0 and 2 only; bit 1 is clear, and the bits of other channels must not affect
    // this panel.
    panel.updateChannelStatus(0x5);
    EXPECT_EQ(panel.form()->label_channelStatus->text(), QStringLiteral("channelNormal"));
    EXPECT_FALSE(panel.form()->btnSet->isEnabled());
}
