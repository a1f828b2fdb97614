#pragma once

#include "CProjectStore.h"

// The logged-in user's tours in "tour.db": pages of windows that the tour
// cycler shows one after the other. Indexes are assigned by the store (the
// largest + 1), so a removed last index is given again.
class CTourInfoManager : public CProjectStore<Halvo_ProjectInfo>
{
public:
    static CTourInfoManager *Instance();
    static CTourInfoManager *Existing();
    static void UnInstance();

    bool insertProject(Halvo_ProjectInfo *project) { return addProject(project); }
    bool deleteProject(int index);

private:
    friend struct StoreSupport::StoreSingleton<CTourInfoManager, CUserStores::Tours, true>;
    CTourInfoManager();
    ~CTourInfoManager() = default;
};
