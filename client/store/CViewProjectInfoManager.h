#pragma once

#include "CProjectStore.h"

// The logged-in user's view projects in "view.db": saved layouts of the
// live-view page with the channel of each window.
class CViewProjectInfoManager : public CProjectStore<Halvo_ViewProjectInfo>
{
public:
    static CViewProjectInfoManager *Instance();
    static CViewProjectInfoManager *Existing();
    static void UnInstance();

    // The new id (1 or more), also written into project->Index; -1 on failure.
    int insertProject(Halvo_ViewProjectInfo *project);
    // Whether a project has exactly that name (case and blanks count).
    bool getProjectByName(const char *name) { return containsName(name); }
    // Tells the client (event 3, 22, data: the removed record, valid during
    // the call) when the project was in memory.
    bool deleteProject(int id);

private:
    friend struct StoreSupport::StoreSingleton<CViewProjectInfoManager, CUserStores::ViewProjects, true>;
    CViewProjectInfoManager();
    ~CViewProjectInfoManager() = default;
};
