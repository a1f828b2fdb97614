#include "CNetDirectRequest.h"

#include "CGlobalLogic.h"

#include <cstring>

CNetDirectRequest::~CNetDirectRequest()
{
    // Outstanding copies stay lent: the library may still read them, and the
    // facade frees them once it stopped the library.
}

bool CNetDirectRequest::write(long lDeviceID, int nChannel, int nType, const char *pBuf, int nLen)
{
    if (lDeviceID <= 0 || !pBuf || nLen <= 0)
        return false;
    CGlobalLogic *facade = CGlobalLogic::Instance();
    char *lent = facade->lendConfigBuffer(nLen);
    std::memcpy(lent, pBuf, size_t(nLen));
    if (facade->setDeviceConfig(lDeviceID, nChannel, nType, lent, nLen) <= 0) {
        facade->releaseConfigBuffer(lent);
        return false;
    }
    m_lent.push_back(lent);
    return true;
}

void CNetDirectRequest::answered()
{
    if (m_lent.empty())
        return;
    CGlobalLogic::Instance()->releaseConfigBuffer(m_lent.front());
    m_lent.pop_front();
}
