#pragma once

#include "api/LazySingleton.h"
#include "api/TaskRecord.h"

// The alarm processor; the alarm work fills it in.
class CAlarmHandle : public LazySingleton<CAlarmHandle>
{
public:
    void AddAlarmMessage(const TaskRecord &notification);

private:
    friend class LazySingleton<CAlarmHandle>;
    CAlarmHandle() = default;
};
