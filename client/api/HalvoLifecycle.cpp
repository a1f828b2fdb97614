#include "HalvoClient.h"
