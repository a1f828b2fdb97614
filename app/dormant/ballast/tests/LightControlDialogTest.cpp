/*
 * Builds controller records by hand, loads them into the lighting dialog, then checks what the
 * widgets show and what a save puts back. The tests reach the widgets through form() and read the
 * outcome from record(), result() and the dialog's other getters. In the mode number, remote
 * counts 1, time 2, temperature 4, illumination 8 and Fahrenheit display 16, so 22 is 16 + 4 + 2.
 * The record holds Celsius whatever unit is on screen. Each test makes its own dialog, so no state
 * passes between them.
 */
#include "CLightControlDialog.h"

#include "ui_CLightControlDialog.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Zeroes the record first, then gives the gears, times and models values that differ from one
// another, so a field loaded into the wrong widget shows up. The protection temperature is in
// Celsius.
Halvo_EBM_Cfg channel(int mode, int protect)
{
    Halvo_EBM_Cfg c{};
    c.ControlMode = mode;
    c.ProtectTemperature = protect;
    c.PowerGearA = 90;
    c.PowerGearB = 70;
    c.PowerGearC = 40;
    c.PowerGearD = 10;
    c.BootHour = 19;
    c.BootMinute = 15;
    c.ShutdownHour = 5;
    c.ShutdownMinute = 45;
    c.IllSet = 1200;
    c.TempModel = 2;
    c.IllModel = 3;
    // A marker in a reserved byte; the save test looks for it to prove that the dialog carries it
    // through.
    c.Reserved3[0] = 0x5a;
    return c;
}

} // namespace

// A load must replace the unit and boxes left by the record before it, so Fahrenheit and Celsius
// records alternate in one dialog. The record's 55 is shown as 55 * 9 / 5 + 32 = 131, while 40
// stays 40.
TEST(LightControlDialog, LoadsARecordInItsUnitOnEveryRun)
{
    CLightControlDialog d(1);
    // The constructor takes a zero-based channel, so 1 is labelled CH2.
    EXPECT_EQ(d.form()->label_channelNum->text(), QStringLiteral("CH2"));
    EXPECT_EQ(d.form()->comboBox_tempSet->count(), 4);
    for (int run = 0; run < 2; ++run) {
        d.initLightSet(channel(22, 55)); // time, temperature, Fahrenheit
        EXPECT_EQ(d.form()->lineEdit_temp->text(), QStringLiteral("131 ")) << run;
        EXPECT_EQ(d.form()->comboBox_temp->currentIndex(), 1) << run;
        EXPECT_TRUE(d.form()->checkBox_time->isChecked());
        EXPECT_FALSE(d.form()->checkBox_remote->isChecked());
        EXPECT_TRUE(d.form()->checkBox_temp->isChecked());
        EXPECT_FALSE(d.form()->checkBox_lllumination->isChecked());
        // A Celsius record between two Fahrenheit runs.
        d.initLightSet(channel(5, 40));
        EXPECT_EQ(d.form()->lineEdit_temp->text(), QStringLiteral("40 ")) << run;
        EXPECT_EQ(d.form()->comboBox_temp->currentIndex(), 0) << run;
        EXPECT_TRUE(d.form()->checkBox_remote->isChecked());
    }
    d.initLightSet(channel(16, 20));
    EXPECT_EQ(d.form()->comboBox_temp->currentIndex(), 1); // Fahrenheit shown, no control chosen
    EXPECT_FALSE(d.form()->checkBox_temp->isChecked());
    EXPECT_FALSE(d.form()->checkBox_lllumination->isChecked());
    EXPECT_EQ(d.form()->timeEdit_Open->time(), QTime(19, 15));
    EXPECT_EQ(d.form()->timeEdit_Close->time(), QTime(5, 45));
    EXPECT_EQ(d.form()->lineEdit_A->text(), QStringLiteral("90"));
    EXPECT_EQ(d.form()->comboBox_tempSet->currentIndex(), 2);
    EXPECT_EQ(d.form()->comboBox_llluminationSet->currentIndex(), 3);
}

// Changing the unit converts the number already on screen, and going back must return the same 55
// without rounding drift.
TEST(LightControlDialog, UnitSelectorConvertsTheShownTemperature)
{
    CLightControlDialog d(0);
    ASSERT_EQ(d.form()->lineEdit_temp->text(), QStringLiteral("55"));
    d.form()->comboBox_temp->setCurrentIndex(1);
    EXPECT_EQ(d.form()->lineEdit_temp->text(), QStringLiteral("131"));
    EXPECT_TRUE(d.fahrenheit());
    d.form()->comboBox_temp->setCurrentIndex(0);
    EXPECT_EQ(d.form()->lineEdit_temp->text(), QStringLiteral("55"));
    EXPECT_FALSE(d.fahrenheit());
}

TEST(LightControlDialog, SaveWritesTheModeAndFieldsTheOperatorChose)
{
    struct Case
    {
        const char *name;
        bool time, temp, ill, fahrenheit;
        int mode, protect;
        bool illuminationFlag;
    } cases[] = {
        {"remote only", false, false, false, false, 1, 60, false},
        {"time only, Fahrenheit", true, false, false, true, 18, 60, false},
        {"time + temperature", true, true, false, false, 6, 60, false},
        {"remote + illumination", false, false, true, false, 9, 60, true},
        {"time + temperature, Fahrenheit", true, true, false, true, 22, 60, false},
    };
    for (const Case &c : cases) {
        CLightControlDialog d(2);
        d.show();
        d.setDeviceDateTime(QDateTime::currentDateTime().addSecs(600));
        // Each case starts from remote mode and 60 degrees Celsius, so the expected mode comes
        // from the boxes set below.
        d.initLightSet(channel(1, 60));
        d.form()->checkBox_time->setChecked(c.time);
        d.form()->checkBox_remote->setChecked(!c.time);
        d.form()->checkBox_temp->setChecked(c.temp);
        d.form()->checkBox_lllumination->setChecked(c.ill);
        // Choosing Fahrenheit turns the shown 60 into 140; the save has to turn it back for the
        // record to hold 60 again.
        if (c.fahrenheit)
            d.form()->comboBox_temp->setCurrentIndex(1);
        d.form()->lineEdit_B->clear(); // an empty gear saves 0
        // Longer than the name field keeps: 31 of the 40 characters are expected back.
        d.form()->lineEdit_CName->setText(QString(40, QLatin1Char('n')));
        d.form()->BtnSet->click();
        EXPECT_EQ(d.result(), QDialog::Accepted) << c.name;
        const Halvo_EBM_Cfg &r = d.record();
        EXPECT_EQ(r.ControlMode, c.mode) << c.name;
        EXPECT_EQ(r.ProtectTemperature, c.protect) << c.name; // Fahrenheit goes back to Celsius
        EXPECT_EQ(r.PowerGearA, 90) << c.name;
        EXPECT_EQ(r.PowerGearB, 0) << c.name;
        EXPECT_EQ(BallastValues::name(r), QString(31, QLatin1Char('n'))) << c.name;
        EXPECT_EQ(r.BootHour, 19) << c.name;
        EXPECT_EQ(r.ShutdownMinute, 45) << c.name;
        EXPECT_EQ(r.IllSet, 1200) << c.name;
        EXPECT_EQ(r.Reserved3[0], 0x5a) << c.name; // bytes it does not own travel back
        EXPECT_EQ(d.illuminationControl(), c.illuminationFlag) << c.name;
        // The two clocks are read at different moments, so the 600 seconds get a tolerance of 2.
        EXPECT_NEAR(d.deviceTimeOffset(), 600, 2) << c.name;
    }
}

// Unchecking one clock box checks the other, so the mode is never left without a clock source. The
// two control boxes only exclude each other.
TEST(LightControlDialog, ModeBoxesKeepOneClockModeAndAtMostOneControl)
{
    CLightControlDialog d(0);
    d.show();
    d.initLightSet(channel(1, 55));
    ASSERT_TRUE(d.form()->checkBox_remote->isChecked());
    d.form()->checkBox_remote->click();
    EXPECT_FALSE(d.form()->checkBox_remote->isChecked());
    EXPECT_TRUE(d.form()->checkBox_time->isChecked());
    d.form()->checkBox_remote->click();
    EXPECT_FALSE(d.form()->checkBox_time->isChecked());

    d.form()->checkBox_temp->click();
    EXPECT_TRUE(d.form()->checkBox_temp->isChecked());
    d.form()->checkBox_lllumination->click();
    EXPECT_TRUE(d.form()->checkBox_lllumination->isChecked());
    EXPECT_FALSE(d.form()->checkBox_temp->isChecked());
    d.form()->checkBox_temp->click();
    EXPECT_FALSE(d.form()->checkBox_lllumination->isChecked());

    d.form()->lineEdit_CName->setText(QStringLiteral("Gate"));
    EXPECT_EQ(d.form()->label_Set->text(), QStringLiteral("Gateparameter settings"));
}

// The two model selectors write to the record as soon as their index changes, while an edited gear
// waits for the save. Cancelling therefore leaves gear A at its loaded 90 although the field shows
// 33.
TEST(LightControlDialog, ModelSelectorsStoreTheirIndexAtOnceAndCancelKeepsTheRecord)
{
    CLightControlDialog d(0);
    d.show();
    d.initLightSet(channel(6, 55));
    d.form()->comboBox_tempSet->setCurrentIndex(1);
    d.form()->comboBox_llluminationSet->setCurrentIndex(0);
    EXPECT_EQ(d.record().TempModel, 1);
    EXPECT_EQ(d.record().IllModel, 0);
    d.form()->lineEdit_A->setText(QStringLiteral("33"));
    d.form()->cancelButton->click();
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_EQ(d.record().PowerGearA, 90);
}
