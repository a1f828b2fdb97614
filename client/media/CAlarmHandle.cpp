#include "CAlarmHandle.h"

void CAlarmHandle::AddAlarmMessage(const TaskRecord &) {}
