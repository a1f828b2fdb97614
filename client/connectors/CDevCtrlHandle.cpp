#include "CDevCtrlHandle.h"

void CDevCtrlHandle::HandleNotify(const TaskRecord &) {}
