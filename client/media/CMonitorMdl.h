#pragma once

#include "api/CProcessBase.h"

// Live view, local recording and snapshots (codes 152 to 199). Answers nothing yet.
class CMonitorMdl : public CProcessBase
{
public:
    explicit CMonitorMdl(CProcessBase *parent);

    // 1 when the device channel is being recorded locally.
    int IsChannelRecording(int deviceId, int channel) const;
};
