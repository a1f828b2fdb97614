#pragma once

#include <deque>

// The requests a network page sends the device itself, beside its record's
// read and save (the DDNS apply, the e-mail test): each goes out in a copy
// lent by the facade, since the library reads it later on its own thread
// while the page's record may change; the copy goes back when the request's
// answer came. GUI thread only.
class CNetDirectRequest
{
public:
    CNetDirectRequest() = default;
    CNetDirectRequest(const CNetDirectRequest &) = delete;
    CNetDirectRequest &operator=(const CNetDirectRequest &) = delete;
    ~CNetDirectRequest();

    // A write of nLen bytes of pBuf as configuration type nType to the
    // device and channel; false when the library refused it.
    bool write(long lDeviceID, int nChannel, int nType, const char *pBuf, int nLen);
    // The oldest outstanding request was answered.
    void answered();
    bool outstanding() const { return !m_lent.empty(); }

private:
    std::deque<const char *> m_lent;
};
