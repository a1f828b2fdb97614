#include "CConfigureMdl.h"

CConfigureMdl::CConfigureMdl(CProcessBase *parent) : CProcessBase(parent, false) {}
