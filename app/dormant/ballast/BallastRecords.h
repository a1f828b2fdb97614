#pragma once

#include <QDateTime>
#include <QString>

#include <cstddef>
#include <cstdint>

// The records of the lighting controller on a device's bus, as the device
// configuration calls carry them (little-endian, packed).

#pragma pack(push, 1)

// One ballast channel: its settings and current output.
struct Halvo_EBM_Cfg
{
    char Name[32]; // NUL-terminated within the field; empty: the pages' default name
    uint8_t BootHour;
    uint8_t BootMinute;
    uint8_t Reserved1[2];
    uint8_t ShutdownHour;
    uint8_t ShutdownMinute;
    uint8_t Reserved2[2];
    int32_t AlarmState;         // 224, 225: a protection is active
    int32_t ControlMode;        // see BallastValues
    int32_t ProtectTemperature; // degrees Celsius
    int32_t IllSet;             // lux
    int32_t PowerGearA;         // percent, A the highest gear
    int32_t PowerGearB;
    int32_t PowerGearC;
    int32_t PowerGearD;
    int32_t PowerValue; // hundredths of a percent; 0 and 255: off
    int32_t TempModel;
    int32_t IllModel;
    uint8_t Reserved3[12];
};

// Configuration type 308: the controller's clock and version, what a request
// is about, and the four channels.
struct Halvo_EBM_CfgAll
{
    int32_t Year; // minus 2000 when read, the year modulo 100 when written
    int32_t Month;
    int32_t Day;
    int32_t Hour;
    int32_t Minute;
    uint8_t Reserved1[44];
    char Version[3];
    uint8_t Reserved2[29];
    int32_t ChannelIndex; // -1: all channels
    uint8_t PowerCmd;     // 1: a read or a power command, 0: a parameter write
    uint8_t Reserved3[3];
    Halvo_EBM_Cfg Channels[4];
    uint8_t Reserved4[28];
};

// Configuration type 309 (read only): sensors, the bus and the channels'
// state.
struct Halvo_EBMSensorInfo
{
    int32_t Illumination1; // -1000 in any of the five: the value is missing
    int32_t Illumination2;
    int32_t Temperature1;
    int32_t Temperature2;
    int32_t Humidity;
    uint8_t Bus485State; // 0: the RS-485 bus is abnormal
    uint8_t Reserved1[3];
    int32_t ChannelMode[4];
    int32_t ChannelPower[4];
    int32_t ChannelAlarmState[4];
    int32_t ChannelBootTime[4]; // hour * 100 + minute
    int32_t ChannelShutdownTime[4];
    int32_t ChannelTemperature[4];
    int32_t ChannelIllumination[4];
    int32_t Year;
    int32_t Month;
    int32_t Day;
    int32_t Hour;
    int32_t Minute;
    uint8_t Reserved2[12];
};

#pragma pack(pop)

static_assert(sizeof(Halvo_EBM_Cfg) == 96, "one channel is 96 bytes");
static_assert(offsetof(Halvo_EBM_Cfg, AlarmState) == 40 && offsetof(Halvo_EBM_Cfg, IllModel) == 80, "channel layout");
static_assert(sizeof(Halvo_EBM_CfgAll) == 516, "the channel record is 516 bytes");
static_assert(offsetof(Halvo_EBM_CfgAll, Version) == 64 && offsetof(Halvo_EBM_CfgAll, ChannelIndex) == 96 &&
                  offsetof(Halvo_EBM_CfgAll, Channels) == 104,
              "header layout");
static_assert(sizeof(Halvo_EBMSensorInfo) == 168, "the sensor record is 168 bytes");
static_assert(offsetof(Halvo_EBMSensorInfo, ChannelMode) == 24 && offsetof(Halvo_EBMSensorInfo, Year) == 136,
              "sensor layout");

// The value conventions every ballast page shares.
namespace BallastValues {

constexpr int ChannelsType = 308;
constexpr int SensorsType = 309;
constexpr int ChannelCount = 4;
constexpr int Missing = -1000;

enum class Control
{
    None,
    Temperature,
    Illumination
};

// Mode 0 and 255: no ballast answers on the channel.
inline bool isAbnormal(int mode)
{
    return mode == 0 || mode == 255;
}
inline bool isRemote(int mode)
{
    return (mode & 1) != 0;
}
Control control(int mode);
// The mode the settings dialog writes.
int modeOf(bool timeControl, Control control, bool fahrenheit);

int toFahrenheit(int celsius);
int toCelsius(int fahrenheit);

// Whole percent of an output in hundredths; 0 and 255 are "off".
inline bool isOff(int powerValue)
{
    return powerValue == 0 || powerValue == 255;
}

// Seconds from now to the controller clock of a header (seconds 0); 0 when
// the header holds no valid date.
int clockOffset(int year, int month, int day, int hour, int minute, const QDateTime &now);
inline int clockOffset(const Halvo_EBM_CfgAll &r, const QDateTime &now)
{
    return clockOffset(r.Year, r.Month, r.Day, r.Hour, r.Minute, now);
}
inline int clockOffset(const Halvo_EBMSensorInfo &r, const QDateTime &now)
{
    return clockOffset(r.Year, r.Month, r.Day, r.Hour, r.Minute, now);
}

// A channel name: the bytes up to the first NUL, at most the 32 of the field.
QString name(const Halvo_EBM_Cfg &channel);
// Writes text into the field: zeroed, at most 31 bytes at a character boundary.
void setName(Halvo_EBM_Cfg &channel, const QString &text);

QString time(int hour, int minute);

} // namespace BallastValues
