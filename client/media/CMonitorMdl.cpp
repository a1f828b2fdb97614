#include "CMonitorMdl.h"

CMonitorMdl::CMonitorMdl(CProcessBase *parent) : CProcessBase(parent, false) {}

int CMonitorMdl::IsChannelRecording(int, int) const
{
    return 0;
}
