#pragma once

#include "api/LazySingleton.h"

#include <atomic>

// The decode channels of the media engine; the channels themselves come with
// the media work.
class CDecodeChannelManager : public LazySingleton<CDecodeChannelManager>
{
public:
    static constexpr int kDefaultChannels = 448;

    // Sizes the manager once; later calls keep the first size.
    void Init(int channelCount);
    int channelCount() const { return m_channelCount.load(); }

private:
    friend class LazySingleton<CDecodeChannelManager>;
    CDecodeChannelManager() = default;

    std::atomic<int> m_channelCount{0};
};
