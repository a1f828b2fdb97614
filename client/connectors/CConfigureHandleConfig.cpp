// Configuration by type through the configure front: the read and write
// requests, the session release, and the configure module's notifications
// as client events of category 4.
#include "CConfigureHandle.h"

#include "api/CAppThread.h"
#include "api/CMessageCenter.h"

namespace {

enum : int32_t
{
    TaskGetDeviceConfig = 263,
    TaskSetDeviceConfig = 264,
    TaskReleaseSession = 274,
};

TaskRecord ConfigTask(int code, int deviceId, int channel, int type, intptr_t buffer, int length)
{
    TaskRecord r = TaskRecord::zeroed();
    r.Code = code;
    r.Kind = TaskKind_Request;
    r.DeviceId = deviceId;
    r.Param1 = channel;
    r.Param2 = type;
    r.Object = buffer;
    r.Param3 = length;
    return r;
}

// How a configure notification's fields fill the event: the code, then for
// P2, P3, data, P4 and P5 the field each comes from.
enum Field
{
    Zero,
    MinusOne,
    P1,
    P2,
    P3,
    P4,
    Obj
};

struct EventRow
{
    int notification;
    int event;
    Field p2, p3, data, p4, p5;
};

constexpr EventRow kEvents[] = {
    {16, 0, P1, P2, Obj, P3, P4},    {17, 1, P1, P2, P3, Zero, Zero},         {18, 2, P1, P2, Obj, Zero, P3},
    {25, 3, P1, P2, Obj, Zero, P3},  {19, 4, Zero, P1, Obj, Zero, Zero},      {20, 5, Zero, P1, Obj, Zero, Zero},
    {21, 6, P3, P1, Zero, Zero, P2}, {22, 7, MinusOne, P1, Zero, Zero, Zero}, {23, 8, P1, P2, Zero, Zero, P3},
    {24, 9, P1, P2, Zero, Zero, P3},
};

intptr_t Value(const TaskRecord &n, Field f)
{
    switch (f) {
    case MinusOne:
        return -1;
    case P1:
        return n.Param1;
    case P2:
        return n.Param2;
    case P3:
        return n.Param3;
    case P4:
        return n.Param4;
    case Obj:
        return n.Object;
    case Zero:
        break;
    }
    return 0;
}

} // namespace

int CConfigureHandle::GetDeviceConfig(int deviceId, int channel, int type, void *buffer, int length, int extra)
{
    TaskRecord r = ConfigTask(TaskGetDeviceConfig, deviceId, channel, type, reinterpret_cast<intptr_t>(buffer), length);
    r.Param4 = extra;
    CAppThread::PostTask(r);
    return 1;
}

int CConfigureHandle::SetDeviceConfig(int deviceId, int channel, int type, char *ownedBuffer, int length)
{
    TaskRecord r =
        ConfigTask(TaskSetDeviceConfig, deviceId, channel, type, reinterpret_cast<intptr_t>(ownedBuffer), length);
    CAppThread::PostTask(r);
    return 1;
}

void CConfigureHandle::ReleaseConfigSession(int deviceId)
{
    TaskRecord r = ConfigTask(TaskReleaseSession, deviceId, 0, 0, 0, 0);
    CAppThread::PostTask(r);
}

void CConfigureHandle::HandleNotify(const TaskRecord &n)
{
    for (const EventRow &row : kEvents) {
        if (row.notification != n.Code)
            continue;
        CMessageCenter::NotifyClient(4, row.event, n.DeviceId, int(Value(n, row.p2)), int(Value(n, row.p3)),
                                     Value(n, row.data), Value(n, row.p4), Value(n, row.p5));
        // Bit rates travel in a record of their own, valid during the callback.
        if (n.Code == 18 || n.Code == 25)
            delete[] reinterpret_cast<uint8_t *>(n.Object);
        return;
    }
}
