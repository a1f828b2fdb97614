#pragma once

#include "CXmlAlarmLinkManager.h"
#include "CXmlBackUpManager.h"
#include "CXmlBackupPeriodTimeManager.h"
#include "CXmlDrivesInfo.h"
#include "CXmlUserIdList.h"
#include "CXmlUserInfo.h"
#include "XMLMonitorScheme.h"

// The XML models that the data center owns, one of each. They live as long
// as their owner; reset empties every one in place, so the addresses handed
// out stay valid while nothing of the previous user remains.
class CXmlModelSet
{
public:
    void reset();

    CXmlAlarmLinkManager alarmLink;
    CXmlBackUpManager backupPlan;
    CXmlBackupPeriodTimeManager backupPeriods;
    XMLMonitorScheme monitorScheme;
    CXmlUserIdList userIdList;
    CXmlUserInfo userInfo;
    CXmlDrivesInfo drivesInfo;
};
