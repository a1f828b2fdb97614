/*
 * Move-assigns a freshly built model to each member, so the backup models also forget their
 * remembered file paths.
 */
#include "CXmlModelSet.h"

void CXmlModelSet::reset()
{
    alarmLink = CXmlAlarmLinkManager();
    backupPlan = CXmlBackUpManager();
    backupPeriods = CXmlBackupPeriodTimeManager();
    monitorScheme = XMLMonitorScheme();
    userIdList = CXmlUserIdList();
    userInfo = CXmlUserInfo();
    drivesInfo = CXmlDrivesInfo();
}
