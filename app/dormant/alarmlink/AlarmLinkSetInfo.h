#pragma once

#include <QMetaType>
#include <QString>

#include <cstdint>

// The client's alarm-link project: the window count of the alarm grid and
// the video numbers bound to its windows, as kept in config.ini
// ("AlarmGlobal/AlarmName", "AlarmGlobal/AlarmSet", "AlarmGlobal/AlarmWndNum").
struct AlarmLinkSetInfo
{
    int32_t nFlag = 0; // 1 once the dialog filled the record
    QString strName;
    QString strAlarmSet; // the bound video numbers joined by "-"
    int32_t nWndNum = 4;
};
Q_DECLARE_METATYPE(AlarmLinkSetInfo)
