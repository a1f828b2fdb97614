#include "CDevControlMdl.h"

CDevControlMdl::CDevControlMdl(CProcessBase *parent) : CProcessBase(parent, false) {}
