#pragma once

#include "AlarmSettingsRecord.h"
#include "FacadeTestSupport.h"

#include <QHash>
#include <QPair>

// Texts and lists of them as readable text in failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList &l, std::ostream *os)
{
    *os << "[" << l.join(" | ").toStdString() << "]";
}
QT_END_NAMESPACE

namespace alarmtest {

inline Halvo_LogInfo alarmOf(int device, int channel, int type, int state)
{
    Halvo_LogInfo alarm{};
    alarm.LogType = 1;
    alarm.SubLogType = type;
    alarm.Year = 2026;
    alarm.Month = 3;
    alarm.Day = 4;
    alarm.Hour = 5;
    alarm.Minute = 6;
    alarm.Second = 7;
    alarm.DeviceID = device;
    alarm.ChannelID = channel;
    alarm.AlarmState = state;
    return alarm;
}

// The state value that begins an alarm of a type, and the one that ends it.
inline int beginState(int type)
{
    return type == 1 ? 1 : 0;
}
inline int endState(int type)
{
    return type == 1 ? 0 : 1;
}

// The facade over the scripted library, which serves client alarm settings
// per device channel from a table the test fills.
class AlarmFixture : public facadetest::FacadeFixture
{
protected:
    void SetUp() override
    {
        FacadeFixture::SetUp();
        script().handlers.GetDeviceAlarmSettingConfig = [this](int device, int channel, AlarmTypeSettings *out) {
            const auto it = m_settings.constFind({device, channel});
            if (it == m_settings.constEnd())
                return 1;
            *out = *it;
            return 1;
        };
    }

    // The settings of a channel, fresh until the test changed them.
    AlarmTypeSettings &settingsOf(int device, int channel)
    {
        auto it = m_settings.find({device, channel});
        if (it == m_settings.end())
            it = m_settings.insert({device, channel}, freshAlarmSettings());
        return *it;
    }

    QHash<QPair<int, int>, AlarmTypeSettings> m_settings;
};

} // namespace alarmtest
