#pragma once

#include "CConfigPageBase.h"

// A page of any type and size that counts how often it filled its form and
// remembers the last result it was filled with; it counts the notices it
// was given too.
class ProbePage : public CConfigPageBase
{
public:
    ProbePage(QWidget *parent, int type, int length) : CConfigPageBase(parent)
    {
        char *buffer = nullptr;
        initConfigBuffer(type, &buffer, length);
    }

    void onNotifySavedResult(int nType, int nResult) override
    {
        ++savedNotices;
        CConfigPageBase::onNotifySavedResult(nType, nResult);
    }
    void onNotifyUpdateResult(int nType, int nResult) override
    {
        ++readNotices;
        CConfigPageBase::onNotifyUpdateResult(nType, nResult);
    }

    int fills = 0;
    int savedNotices = 0;
    int readNotices = 0;
    int lastResult = -99;

protected:
    void readRecord(int nResult) override
    {
        ++fills;
        lastResult = nResult;
    }
};
