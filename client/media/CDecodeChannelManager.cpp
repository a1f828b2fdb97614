#include "CDecodeChannelManager.h"

void CDecodeChannelManager::Init(int channelCount)
{
    int expected = 0;
    m_channelCount.compare_exchange_strong(expected, channelCount);
}
