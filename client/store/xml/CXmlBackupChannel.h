/*
 * Holds one channel of the backup plan with its own copy of the name, so the caller's text may go
 * away after construction.
 */
#pragma once

#include "FixedText.h"

#include <cstdint>

// A channel that the backup plan covers.
class CXmlBackupChannel
{
public:
    CXmlBackupChannel(int32_t devId, int32_t channelNo, const char *name, int32_t channelType)
        : channeltype(channelType), DevID(devId), ChannelNo(channelNo)
    {
        FixedText::write(Name, name);
    }
    virtual ~CXmlBackupChannel() = default;

    int32_t channeltype;
    int32_t DevID;
    int32_t ChannelNo;
    char Name[36] = {};
};
