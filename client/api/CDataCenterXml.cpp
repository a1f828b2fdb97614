// The data center's XML models: one of each for the whole library, emptied
// when another user logs in.
#include "CDataCenter.h"

#include "store/xml/CXmlModelSet.h"

#include <QMutexLocker>

// Gives an empty array when no user folder is set, which callers must check before using the path.
QByteArray CDataCenter::UserFilePath(const char *name) const
{
    const QString folder = UserFolder();
    if (folder.isEmpty())
        return QByteArray();
    return (folder + QLatin1Char('/') + QLatin1String(name)).toLocal8Bit();
}

// Empties the models in place. The set itself is not replaced, so addresses handed out by the
// accessors below stay valid.
void CDataCenter::ResetXmlModels()
{
    QMutexLocker lock(&m_loaderMutex);
    m_xmlModels->reset();
}

// The data center keeps ownership of the model. This accessor and the ones below take no lock.
CXmlAlarmLinkManager *CDataCenter::AlarmLinkModel() const
{
    return &m_xmlModels->alarmLink;
}

CXmlBackUpManager *CDataCenter::BackupPlanModel() const
{
    return &m_xmlModels->backupPlan;
}

CXmlBackupPeriodTimeManager *CDataCenter::BackupPeriodModel() const
{
    return &m_xmlModels->backupPeriods;
}

XMLMonitorScheme *CDataCenter::MonitorSchemeModel() const
{
    return &m_xmlModels->monitorScheme;
}

CXmlUserIdList *CDataCenter::UserIdListModel() const
{
    return &m_xmlModels->userIdList;
}

CXmlUserInfo *CDataCenter::UserInfoModel() const
{
    return &m_xmlModels->userInfo;
}

CXmlDrivesInfo *CDataCenter::DrivesInfoModel() const
{
    return &m_xmlModels->drivesInfo;
}

int CDataCenter::SaveAlarmLink()
{
    // Built before the loader mutex is taken, so the user mutex is never held inside it here.
    // Without a user folder the model gets a null path.
    const QByteArray path = UserFilePath("alarmlink.xml");
    QMutexLocker lock(&m_loaderMutex);
    return m_xmlModels->alarmLink.saveFile(path.isEmpty() ? nullptr : path.constData());
}

bool CDataCenter::HasAlarmLinkage(int deviceId, int channel, int channelType)
{
    QMutexLocker lock(&m_loaderMutex);
    // Channel and channel type are narrowed to 16 bits, so both must fit in 0 to 65535.
    return m_xmlModels->alarmLink.hasLinkage(deviceId, uint16_t(channel), uint16_t(channelType));
}
