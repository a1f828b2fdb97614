#pragma once

#include "api/CProcessBase.h"

// Device login, logout and automatic address (codes 202 to 249). Answers nothing yet.
class CLoginDeviceMdl : public CProcessBase
{
public:
    explicit CLoginDeviceMdl(CProcessBase *parent);
};
