// The data center's pass-throughs to the tour and view-project stores.
#include "CDataCenter.h"

#include "store/CTourInfoManager.h"
#include "store/CViewProjectInfoManager.h"

namespace {

// Each method forwards to one of two singleton stores, reached through tours() and views(), and
// returns the store's answer unchanged. The stores are filled by the LoadTourProjects and
// LoadViewProjects steps after a login. Reads go into a record supplied by the caller.
CTourInfoManager *tours()
{
    return CTourInfoManager::Instance();
}

CViewProjectInfoManager *views()
{
    return CViewProjectInfoManager::Instance();
}

} // namespace

// Tour projects are addressed by index, view projects by ID, so the two numbers must not be mixed.
bool CDataCenter::GetTourProject(int index, Halvo_ProjectInfo *out)
{
    return tours()->getProject(index, out);
}

bool CDataCenter::GetFirstTourProject(Halvo_ProjectInfo *out)
{
    return tours()->getFirstProject(out);
}

// Continues the walk begun by GetFirstTourProject; no position is passed in.
bool CDataCenter::GetNextTourProject(Halvo_ProjectInfo *out)
{
    return tours()->getNextProject(out);
}

bool CDataCenter::AppendTourProject(Halvo_ProjectInfo *project)
{
    return tours()->insertProject(project);
}

bool CDataCenter::EditTourProject(int index, const Halvo_ProjectInfo *project)
{
    return tours()->updateProject(index, project);
}

bool CDataCenter::RemoveTourProject(int index)
{
    return tours()->deleteProject(index);
}

int CDataCenter::GetTourProjectsCount()
{
    return tours()->getProjectCount();
}

bool CDataCenter::GetViewProject(int id, Halvo_ViewProjectInfo *out)
{
    return views()->getProject(id, out);
}

// Only tells whether the name is found; the record itself comes from GetViewProject.
bool CDataCenter::FindViewProjectByName(const char *name)
{
    return views()->getProjectByName(name);
}

bool CDataCenter::GetFirstViewProject(Halvo_ViewProjectInfo *out)
{
    return views()->getFirstProject(out);
}

bool CDataCenter::GetNextViewProject(Halvo_ViewProjectInfo *out)
{
    return views()->getNextProject(out);
}

// The record is not const, so the store may write to it, while EditViewProject takes it read-only.
int CDataCenter::CreateViewProject(Halvo_ViewProjectInfo *project)
{
    return views()->insertProject(project);
}

bool CDataCenter::EditViewProject(int id, const Halvo_ViewProjectInfo *project)
{
    return views()->updateProject(id, project);
}

bool CDataCenter::RemoveViewProject(int id)
{
    return views()->deleteProject(id);
}

int CDataCenter::GetViewProjectsCount()
{
    return views()->getProjectCount();
}
