/*
 * Binds the generic project store to view projects: it supplies the table definitions and the
 * singleton, and wraps addProject and removeProject to give the id and the client event their
 * form.
 */
#include "CViewProjectInfoManager.h"

#include "api/CMessageCenter.h"

namespace {

using Singleton = StoreSupport::StoreSingleton<CViewProjectInfoManager, CUserStores::ViewProjects, true>;

const ProjectTables kViewTables{
    "view",
    "CREATE TABLE Projects (ID INTEGER PRIMARY KEY AUTOINCREMENT,ProjectID INTEGER,Name VARCHAR(64) NOT "
    "NULL,WindowMode INTEGER NOT NULL,isValid INTEGER NOT NULL)",
    "CREATE TABLE ProjectVideo (ID INTEGER PRIMARY KEY AUTOINCREMENT,ProjectID INTEGER NOT NULL,WndNo INTEGER NOT "
    "NULL,DeviceID INTEGER NOT NULL,Channel INTEGER NOT NULL,Stream INTEGER NOT NULL,isValid INTEGER)",
    "ProjectID",
    "ProjectID",
};

} // namespace

CViewProjectInfoManager *CViewProjectInfoManager::Instance()
{
    return Singleton::Instance();
}

CViewProjectInfoManager *CViewProjectInfoManager::Existing()
{
    return Singleton::Existing();
}

void CViewProjectInfoManager::UnInstance()
{
    Singleton::UnInstance();
}

CViewProjectInfoManager::CViewProjectInfoManager() : CProjectStore(kViewTables) {}

int CViewProjectInfoManager::insertProject(Halvo_ViewProjectInfo *project)
{
    // Index is read only after addProject has succeeded, so a failed insert gives -1 whatever the
    // record held before.
    return addProject(project) ? project->Index : -1;
}

bool CViewProjectInfoManager::deleteProject(int id)
{
    return removeProject(id, [](const Halvo_ViewProjectInfo &project) {
        // The record's address travels as an integer, so the receiver casts it back and copies
        // what it wants to keep.
        CMessageCenter::NotifyClient(3, 22, -1, -1, -1, reinterpret_cast<intptr_t>(&project), 0, 0);
    });
}
