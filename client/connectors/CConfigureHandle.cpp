#include "CConfigureHandle.h"

void CConfigureHandle::UpgradeNextDevice() {}
