// The facade's configuration requests that lend buffers, and the
// configuration tasks beside configuration by type.
#include "CGlobalLogic.h"

#include <vector>

// Hands device requests to the library in two ways. Where the answer comes later, it is written
// into a buffer lent from m_lent: the Lent helper takes the buffer, posts the request and returns
// the buffer at once if the library refuses. On success the caller gets the pointer and the loan
// stays open, to be ended through releaseConfigBuffer. The other calls use the caller's own
// records, or texts converted to UTF-8 for the call, and pass the library's result back. A size
// below zero is lent as zero here.
char *CGlobalLogic::lendConfigBuffer(int size)
{
    return m_lent.lend(size_t(size > 0 ? size : 0));
}

bool CGlobalLogic::releaseConfigBuffer(const char *buffer)
{
    return m_lent.release(buffer);
}

namespace {

// Lends a buffer for a request; takes it back when the library refused it,
// as then no answer will come.
template <typename Post> const char *Lent(CLentBuffers &lent, int size, Post post)
{
    char *buffer = lent.lend(size_t(size));
    // Only a result above zero means that an answer will follow, so zero is handled like an error.
    // The accepted buffer has to outlive this call, because the library fills it later.
    if (post(buffer) > 0)
        return buffer;
    lent.release(buffer);
    return nullptr;
}

} // namespace

// A null return means the request was refused and the buffer is already back, so the caller has
// nothing to release.
const char *CGlobalLogic::requestDeviceConfig(long device, int channel, int type, int size, int last)
{
    return Lent(m_lent, size,
                [&](char *b) { return m_env.api.GetDeviceConfig(int(device), channel, type, b, size, last); });
}

const char *CGlobalLogic::searchWifiDevices(long device, int channel)
{
    return Lent(m_lent, HALVO_WIFI_LIST_SIZE,
                [&](char *b) { return m_env.api.SearchWifiDevices(int(device), channel, b, HALVO_WIFI_LIST_SIZE); });
}

const char *CGlobalLogic::getChannelName(long device)
{
    return Lent(m_lent, HALVO_CHANNEL_NAMES_SIZE,
                [&](char *b) { return m_env.api.GetChannelName(int(device), b, HALVO_CHANNEL_NAMES_SIZE); });
}

const char *CGlobalLogic::getDecoderStatus(long device)
{
    return Lent(m_lent, HALVO_DECODER_STATUS_SIZE,
                [&](char *b) { return m_env.api.GetDecoderStatus(int(device), b, HALVO_DECODER_STATUS_SIZE); });
}

int CGlobalLogic::getDeviceEncodeConfigBitRateValue(long device, const void *encode, int channel, int stream,
                                                    const void *previous)
{
    return m_env.api.GetDeviceEncodeConfigBitRateValue(int(device), 0, encode, channel, stream, previous);
}

int CGlobalLogic::getDeviceEncodeConfigBitRateValueByFrameChanged(long device, const void *encode, int channel,
                                                                  const void *format, int stream)
{
    return m_env.api.GetDeviceEncodeConfigBitRateValueByFrameChanged(int(device), 0, encode, channel, format, stream,
                                                                     0);
}

int CGlobalLogic::getDeviceConfigByFunction(long device, int channel, int function, void *record, int length, int extra,
                                            const char *name)
{
    return m_env.api.GetDeviceConfigByFunction(int(device), channel, function, record, length, extra, name);
}

int CGlobalLogic::setDeviceConfigByFunction(long device, int channel, int function, const void *record, int length,
                                            int extra, const char *name)
{
    return m_env.api.SetDeviceConfigByFunction(int(device), channel, function, record, length, extra, name);
}

int CGlobalLogic::setFishEyeMode(long device, int channel, int mode)
{
    return m_env.api.SetFishEyeMode(int(device), channel, mode);
}

int CGlobalLogic::getDeviceConfig_V2(long device, void *record, int size)
{
    // Type 63 on channel 0 is fixed here. getDeviceConfigV2 accepts the same type only, but takes
    // the channel from its caller.
    return m_env.api.GetDeviceConfig_V2(int(device), 0, 63, record, size, 0, 0);
}

int CGlobalLogic::setDeviceConfig_V2(long device, const void *record, int size)
{
    return m_env.api.SetDeviceConfig_V2(int(device), 0, 63, record, size, 0);
}

int CGlobalLogic::queryDeviceLogInfo(const QString &deviceName, int logType, qint64 begin, qint64 end, int kind)
{
    // The UTF-8 array is a temporary that lives until the end of this statement, so the pointer is
    // good during the call and not after it.
    return m_env.api.QueryDeviceLogInfo(deviceName.toUtf8().constData(), 0, logType, begin, end, kind);
}

int CGlobalLogic::clearDevLog(const QString &deviceName)
{
    return m_env.api.ClearDevLog(deviceName.toUtf8().constData());
}

int CGlobalLogic::startDeviceUpgrade(long device, const QString &path, int type)
{
    return m_env.api.StartDeviceUpgrade(int(device), path.toUtf8().constData(), 0, type);
}

int CGlobalLogic::startDeviceBatchUpgrade(const QString &path, const QList<long> &devices)
{
    // The library wants a plain int array while the list holds long, so the ids are narrowed into
    // a copy that lives until the call returns. An empty list passes a count of 0.
    std::vector<int> ids;
    for (long d : devices)
        ids.push_back(int(d));
    return m_env.api.StartDeviceBatchUpgrade(path.toUtf8().constData(), 0, ids.data(), int(ids.size()));
}
