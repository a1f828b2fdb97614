#pragma once

#include "api/CProcessBase.h"

// Talk, reboot, time sync, log clearing and PTZ by channel (codes 352 to 399). Answers nothing yet.
class CDevControlMdl : public CProcessBase
{
public:
    explicit CDevControlMdl(CProcessBase *parent);
};
