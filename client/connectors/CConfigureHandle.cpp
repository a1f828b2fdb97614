#include "CConfigureHandle.h"

void CConfigureHandle::HandleResponse(const TaskRecord &, const TaskRecord &) {}

void CConfigureHandle::UpgradeNextDevice() {}
