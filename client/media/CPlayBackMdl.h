#pragma once

#include "api/CProcessBase.h"

// Record search, playback and download (codes 402 to 499). Answers nothing yet.
class CPlayBackMdl : public CProcessBase
{
public:
    explicit CPlayBackMdl(CProcessBase *parent);
};
