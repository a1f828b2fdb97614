#pragma once

#include "api/CProcessBase.h"

// PTZ by window, configuration, upgrade and device log (codes 252 to 349). Answers nothing yet.
class CConfigureMdl : public CProcessBase
{
public:
    explicit CConfigureMdl(CProcessBase *parent);
};
