#pragma once

#include "api/LazySingleton.h"
#include "api/TaskRecord.h"

// The front end of live view. The dispatch thread hands it the replies and
// notifications of live view; the live-view work fills in the rest.
class CMonitorHandle : public LazySingleton<CMonitorHandle>
{
public:
    void HandleResponse(const TaskRecord &request, const TaskRecord &reply);
    void HandleNotify(const TaskRecord &notification);

private:
    friend class LazySingleton<CMonitorHandle>;
    CMonitorHandle() = default;
};
