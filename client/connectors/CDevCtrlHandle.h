#pragma once

#include "api/LazySingleton.h"
#include "api/TaskRecord.h"

// The front of device control; the device-control work fills it in.
class CDevCtrlHandle : public LazySingleton<CDevCtrlHandle>
{
public:
    void HandleNotify(const TaskRecord &notification);

private:
    friend class LazySingleton<CDevCtrlHandle>;
    CDevCtrlHandle() = default;
};
