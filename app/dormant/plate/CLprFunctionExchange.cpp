/*
 * Sends reads and writes of one function code to a device and reports the answer that belongs to
 * each request. Requests go out through the shared CGlobalLogic object, whose answer signals reach
 * every exchange connected for the same code. Each exchange therefore notes what it asked, for
 * reads and writes separately, and passes on only a matching answer. The device and channel must
 * be set before the first request.
 */
#include "CLprFunctionExchange.h"

#include "CGlobalLogic.h"
#include "HandOver.h"
#include "LprRecords.h"

namespace {

using Answer = void (CGlobalLogic::*)(long, int, int, int);

// A null member means that this code has no answer signal for that direction.
struct Signals
{
    int code;
    Answer read;
    Answer write;
};

const Signals kSignals[] = {
    {LPRLightControl, &CGlobalLogic::updateGetDeviceConfigByFunction_LPRLightControl,
     &CGlobalLogic::updateSetDeviceConfigByFunction_LPRLightControl},
    {LPRLedSetConfig, &CGlobalLogic::updateGetDeviceConfigByFunction_LPRLedSetConfig,
     &CGlobalLogic::updateSetDeviceConfigByFunction_LPRLedSetConfig},
    {LPRRecognizeMode, &CGlobalLogic::updateGetDeviceConfigByFunction_LPRRecognizeMode,
     &CGlobalLogic::updateSetDeviceConfigByFunction_LPRRecognizeMode},
    {LPRBlackWhiteListMode, &CGlobalLogic::updateGetDeviceConfigByFunction_LPRBlackWhiteListMode,
     &CGlobalLogic::updateSetDeviceConfigByFunction_LPRBlackWhiteListMode},
    {LPRAutoControlGateConfig, &CGlobalLogic::updateGetDeviceConfigByFunction_LPRAutoControlGateConfig,
     &CGlobalLogic::updateSetDeviceConfigByFunction_LPRAutoControlGateConfig},
    {LPRBlackWhiteImportExportConfig, &CGlobalLogic::updateGetDeviceConfigByFunction_LPRBlackWhiteImportExportConfig,
     nullptr},
    {LPRLedShowConfig, &CGlobalLogic::updateGetDeviceConfigByFunction_LPRLedShowConfig,
     &CGlobalLogic::updateSetDeviceConfigByFunction_LPRLedShowConfig},
    {LPREntryExitSetConfig, &CGlobalLogic::updateGetDeviceConfigByFunction_LPREntryExitSetConfig,
     &CGlobalLogic::updateSetDeviceConfigByFunction_LPREntryExitSetConfig},
    {LPROpenGateConfig, nullptr, &CGlobalLogic::updateSetDeviceConfigByFunction_LPROpenGateConfig},
    {LPRAreaSetConfig, &CGlobalLogic::updateGetDeviceConfigByFunction_LPRAreaSetConfig,
     &CGlobalLogic::updateSetDeviceConfigByFunction_LPRAreaSetConfig},
};

} // namespace

// Connects only the signals listed for its own code; with a code missing from the table, no answer
// would ever arrive.
CLprFunctionExchange::CLprFunctionExchange(int code, QObject *parent) : QObject(parent), m_code(code)
{
    CGlobalLogic *facade = CGlobalLogic::Instance();
    for (const Signals &s : kSignals) {
        if (s.code != code)
            continue;
        if (s.read)
            connect(facade, s.read, this, &CLprFunctionExchange::onRead);
        if (s.write)
            connect(facade, s.write, this, &CLprFunctionExchange::onWrite);
    }
}

// Affects later requests only; one already sent is still matched against the device and channel
// noted with it.
void CLprFunctionExchange::setDeviceChannel(long device, int channel)
{
    m_device = device;
    m_channel = channel;
}

// True means the request was accepted, not that the data is there. The record is lent until
// readAnswered and has to live that long. A new read replaces the note of an earlier one. For the
// list code, operation 2 on channel 0 is answered with 2 as the channel.
bool CLprFunctionExchange::read(void *record, int length, int operation, const char *text)
{
    if (CGlobalLogic::Instance()->getDeviceConfigByFunction(m_device, m_channel, m_code, record, length, operation,
                                                            text) <= 0)
        return false;
    // The list operations answer with the operation in the channel's place.
    m_read = {true, m_device, m_code == LPRBlackWhiteImportExportConfig ? operation : m_channel, record};
    return true;
}

// Keeps its own note, so a read and a write may be waiting at the same time.
bool CLprFunctionExchange::write(const void *record, int length)
{
    if (CGlobalLogic::Instance()->setDeviceConfigByFunction(m_device, m_channel, m_code, record, length, 0, nullptr) <=
        0)
        return false;
    m_write = {true, m_device, m_channel, record};
    return true;
}

// Clears the note on a match, so one request yields at most one answer; a second identical answer
// is dropped.
bool CLprFunctionExchange::matches(Asked &asked, long device, int channel, int code)
{
    if (!asked.pending || code != m_code || device != asked.device || channel != asked.channel)
        return false;
    asked.pending = false;
    // The library's last touch of the lent record came before this answer.
    handover::received(asked.record);
    return true;
}

void CLprFunctionExchange::onRead(long device, int channel, int code, int result)
{
    // The note is already cleared when the signal goes out, so a receiver may start the next read
    // from its slot.
    if (matches(m_read, device, channel, code))
        emit readAnswered(result);
}

void CLprFunctionExchange::onWrite(long device, int channel, int code, int result)
{
    if (matches(m_write, device, channel, code))
        emit writeAnswered(result);
}
