#include "CConfigureHandle.h"
