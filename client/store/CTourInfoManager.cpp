/*
 * Supplies the table definitions for the tours and passes the instance calls on to the per-user
 * singleton; storing and reading the pages is left to the base class.
 */
#include "CTourInfoManager.h"

namespace {

using Singleton = StoreSupport::StoreSingleton<CTourInfoManager, CUserStores::Tours, true>;

// The last two names are columns of the two statements above them, so a renamed column has to
// change in both places.
const ProjectTables kTourTables{
    "tour",
    "CREATE TABLE Projects (ID INTEGER PRIMARY KEY AUTOINCREMENT,TourIndex INTEGER NOT NULL,Name VARCHAR(64) NOT "
    "NULL,StayTime INTEGER NOT NULL,WindowMode INTEGER NOT NULL,isValid INTEGER NOT NULL)",
    "CREATE TABLE ProjectVideo (ID INTEGER PRIMARY KEY AUTOINCREMENT,ProjectIndex INTEGER NOT NULL,WndNo INTEGER NOT "
    "NULL,DeviceID INTEGER NOT NULL,Channel INTEGER NOT NULL,Stream INTEGER NOT NULL,isValid INTEGER)",
    "TourIndex",
    "ProjectIndex",
};

} // namespace

CTourInfoManager *CTourInfoManager::Instance()
{
    return Singleton::Instance();
}

CTourInfoManager *CTourInfoManager::Existing()
{
    return Singleton::Existing();
}

void CTourInfoManager::UnInstance()
{
    Singleton::UnInstance();
}

CTourInfoManager::CTourInfoManager() : CProjectStore(kTourTables) {}

// The callback is empty because a removed tour needs no further work here.
bool CTourInfoManager::deleteProject(int index)
{
    return removeProject(index, [](const Halvo_ProjectInfo &) {});
}
