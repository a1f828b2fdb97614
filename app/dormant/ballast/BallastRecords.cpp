/*
 * Converts between the raw fields of the ballast records and the mode, temperature, clock and name
 * values the pages work with; the functions keep no state.
 */
#include "BallastRecords.h"

#include "DeviceText.h"

#include <cstring>

namespace BallastValues {

Control control(int mode)
{
    // The Fahrenheit bit (16) is no control of its own: 16 alone is time
    // control without temperature or illumination control.
    const int k = mode >= 16 ? mode - 16 : mode;
    if (k >= 8)
        return Control::Illumination;
    if (k >= 4)
        return Control::Temperature;
    return Control::None;
}

// Inverse of control(): time control with temperature control in Fahrenheit gives 2 + 4 + 16 = 22,
// remote illumination control 1 + 8 = 9.
int modeOf(bool timeControl, Control c, bool fahrenheit)
{
    return (timeControl ? 2 : 1) +
           (c == Control::Temperature    ? 4
            : c == Control::Illumination ? 8
                                         : 0) +
           (fahrenheit ? 16 : 0);
}

// The added half makes the truncating cast round: 21 gives 70.3, so 70.
int toFahrenheit(int celsius)
{
    return int(celsius * 1.8 + 32 + 0.5);
}

int toCelsius(int fahrenheit)
{
    return int((fahrenheit - 32) / 1.8 + 0.5);
}

// Positive when the controller is ahead: 10:05 against 10:03:20 gives 100.
int clockOffset(int year, int month, int day, int hour, int minute, const QDateTime &now)
{
    const QDateTime controller(QDate(2000 + year, month, day), QTime(hour, minute));
    if (!controller.isValid())
        return 0;
    return int(now.secsTo(controller));
}

QString name(const Halvo_EBM_Cfg &channel)
{
    const size_t length = strnlen(channel.Name, sizeof channel.Name);
    return DeviceText::decode(QByteArray(channel.Name, int(length)));
}

void setName(Halvo_EBM_Cfg &channel, const QString &text)
{
    // Clearing first leaves no tail of a longer old name and keeps the last byte NUL.
    std::memset(channel.Name, 0, sizeof channel.Name);
    const QByteArray bytes = DeviceText::fit(text, sizeof channel.Name - 1);
    std::memcpy(channel.Name, bytes.constData(), size_t(bytes.size()));
}

QString time(int hour, int minute)
{
    return QString::asprintf("%02d:%02d", hour, minute);
}

} // namespace BallastValues
