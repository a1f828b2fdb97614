#include "CConfigureHandle.h"

void CConfigureHandle::HandleResponse(const TaskRecord &, const TaskRecord &) {}

void CConfigureHandle::HandleNotify(const TaskRecord &) {}

void CConfigureHandle::UpgradeNextDevice() {}

void CConfigureHandle::ReleaseConfigSession(int) {}
