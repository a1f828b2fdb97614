/*
 * Pins down the value conventions that the ballast records rely on: mode bits, temperature
 * rounding, the off values, the clock offset and the fixed-size name. The functions are called
 * directly on plain values and records, so no widget or device takes part.
 */
#include "BallastRecords.h"

#include <cstring>

#include <gtest/gtest.h>

using namespace BallastValues;

TEST(BallastRecords, ControlModesReadAsEveryPageReadsThem)
{
    // Bit 16 only selects Fahrenheit, so 16 and 17 have no control, while 26 is 16 + 8 + 2 and
    // reads as illumination.
    struct Case
    {
        int mode;
        bool abnormal;
        bool remote;
        Control control;
    } cases[] = {
        {0, true, false, Control::None},           {255, true, true, Control::Illumination},
        {1, false, true, Control::None},           {2, false, false, Control::None},
        {3, false, true, Control::None},           {6, false, false, Control::Temperature},
        {5, false, true, Control::Temperature},    {10, false, false, Control::Illumination},
        {16, false, false, Control::None},         {22, false, false, Control::Temperature},
        {26, false, false, Control::Illumination}, {17, false, true, Control::None},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(isAbnormal(c.mode), c.abnormal) << c.mode;
        EXPECT_EQ(isRemote(c.mode), c.remote) << c.mode;
        // An abnormal mode has no meaningful control, so the last column of rows 0 and 255 is not
        // compared.
        if (!c.abnormal) {
            EXPECT_EQ(control(c.mode), c.control) << c.mode;
        }
    }
    // What the dialog writes reads back as what it chose.
    for (bool time : {false, true})
        for (Control ctl : {Control::None, Control::Temperature, Control::Illumination})
            for (bool f : {false, true}) {
                // For example, time with temperature in Fahrenheit gives 2 + 4 + 16 = 22. The unit
                // bit is kept even when no control is chosen.
                const int m = modeOf(time, ctl, f);
                EXPECT_EQ(isRemote(m), !time) << m;
                EXPECT_EQ(control(m), ctl) << m;
                EXPECT_EQ(m >= 16, f) << m;
            }
}

TEST(BallastRecords, TemperatureAndPowerConventions)
{
    struct Case
    {
        int celsius, fahrenheit;
    } cases[] = {{55, 131}, {0, 32}, {100, 212}, {-10, 14}, {37, 99}};
    for (const Case &c : cases)
        EXPECT_EQ(toFahrenheit(c.celsius), c.fahrenheit) << c.celsius;
    // Back again: (F - 32) / 1.8 + 0.5, truncated toward zero.
    EXPECT_EQ(toCelsius(131), 55);
    // 67 / 1.8 + 0.5 is 37.7, cut to 37. For 0 F the sum is -17.3, and cutting toward zero gives
    // -17 rather than -18.
    EXPECT_EQ(toCelsius(99), 37);
    EXPECT_EQ(toCelsius(212), 100);
    EXPECT_EQ(toCelsius(0), -17);
    EXPECT_TRUE(isOff(0));
    EXPECT_TRUE(isOff(255));
    EXPECT_FALSE(isOff(200));
}

TEST(BallastRecords, ClockOffsetCountsFromNowToTheControllerMinute)
{
    // The controller's time has a two-digit year and no seconds, so it counts as the start of its
    // minute: 10:30:00 is 30 seconds ahead of now, and 9:29:00 is 3630 behind.
    const QDateTime now(QDate(2015, 6, 1), QTime(10, 29, 30));
    EXPECT_EQ(clockOffset(15, 6, 1, 10, 30, now), 30);
    EXPECT_EQ(clockOffset(15, 6, 1, 9, 29, now), -3630);
    EXPECT_EQ(clockOffset(0, 0, 0, 0, 0, now), 0); // no date in the header
}

TEST(BallastRecords, NamesStayInsideTheirField)
{
    Halvo_EBM_Cfg c{};
    std::memset(c.Name, 'N', sizeof c.Name); // 32 bytes, no NUL
    // A non-zero neighbour exposes a read or write that runs past the name.
    c.BootHour = 7;                          // the next field
    EXPECT_EQ(name(c), QString(32, QLatin1Char('N')));

    // Forty characters are cut to 31, which leaves the last byte for the NUL.
    setName(c, QString(40, QLatin1Char('x')));
    EXPECT_EQ(name(c), QString(31, QLatin1Char('x')));
    EXPECT_EQ(c.Name[31], '\0');
    EXPECT_EQ(c.BootHour, 7);

    setName(c, QStringLiteral("Gate"));
    EXPECT_EQ(name(c), QStringLiteral("Gate"));
    EXPECT_EQ(c.Name[5], '\0'); // the rest of the old name is cleared
}
