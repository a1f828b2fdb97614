/*
 * Turns calls on cloud accounts and devices into requests to one server, and the replies into
 * result codes. A request method builds a CloudRequest from its arguments, exchange() carries it
 * over two connections, first a challenge and then the request with the transformed answer, and a
 * parser or reportOnly() reads the reply. The server address and the timing are shared state:
 * m_mutex guards them, and target() copies them out so that no lock is held during the network
 * waits. init() has to come first, since m_host starts empty.
 */
#include "CloudClient.h"

#include "CloudHandshake.h"
#include "FixedText.h"

#include <cstring>
#include <random>

using namespace vaskel;

namespace {

// A uniform value from 0 to below - 1. below must be at least 1, since 0 - 1 would wrap to the
// largest uint32_t.
uint32_t randomValue(uint32_t below)
{
    // One engine per thread, because two threads must not use a std::mt19937 at once without a
    // lock.
    thread_local std::mt19937 engine{std::random_device{}()};
    return std::uniform_int_distribution<uint32_t>(0, below - 1)(engine);
}

// The leading elements of the login and of the device add, change and delete requests. A null
// argument is sent as an empty element.
std::vector<XmlChild> accountChildren(const char *userName, const char *password)
{
    return {{"UserName", argText(userName)}, {"Password", argText(password)}};
}

} // namespace

CloudClient &CloudClient::instance()
{
    static CloudClient client;
    return client;
}

int CloudClient::init(const char *host, int port, int timeoutValue)
{
    // A cut host name would name another server: refuse it and keep the current one.
    if (!host || std::strlen(host) >= sizeof m_host)
        return KORVEL_CLOUD_ERR_NO_HOST;
    // The length test leaves room for the NUL, so at most 255 characters get here. Host and port
    // change under one lock, so target() cannot pair the new host with the old port.
    std::lock_guard<std::mutex> lock(m_mutex);
    FixedText::write(m_host, sizeof m_host, host, std::strlen(host));
    m_port = port;
    m_timeoutValue = timeoutValue;
    return KORVEL_CLOUD_OK;
}

std::string CloudClient::host() const
{
    return target().host;
}

void CloudClient::setTiming(const CloudTiming &timing)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_timing = timing;
}

CloudClient::Target CloudClient::target() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The port keeps its low 16 bits: 65616 becomes 80.
    return Target{fieldText(m_host), uint16_t(m_port & 0xFFFF), m_timing};
}

int CloudClient::exchange(const std::optional<CloudRequest> &request, CloudAnswer &answer, size_t askedSerials) const
{
    // A body over the length limit arrives here as an empty optional, and no connection is opened
    // for it.
    if (!request)
        return KORVEL_CLOUD_ERR_MALFORMED;
    const Target to = target();
    // A random value below 0x1000 has twelve bits, which is what the operation number has left
    // beside its four-bit kind.
    const HandshakeBlock challenge =
        CloudHandshake::challenge(CloudHandshake::operationNumber(request->messageId, uint16_t(randomValue(0x1000))));
    CloudAnswer test;
    const int shaken = sendAndReceive(to.host, to.port, challenge.data(), challenge.size(), test,
                                      to.timing.maxIdlePolls, handshakeComplete, to.timing);
    // The size is tested before getInt32 reads the kind code and before the block is copied, so a
    // short answer counts as a failed handshake.
    if (shaken != 0 || test.size < kHandshakeSize || RecordField::getInt32(test.data(), test.size, 0) != kHandshakeCode)
        return KORVEL_CLOUD_ERR_HANDSHAKE;
    HandshakeBlock block;
    std::memcpy(block.data(), test.data(), block.size());
    CloudHandshake::transform(block);
    // Bytes 24 to 27 lie outside the 24 that verify() compares, so this value can differ between
    // requests without breaking the proof.
    RecordField::setInt32(block.data(), block.size(), 24, int32_t(randomValue(10000)));
    const std::vector<uint8_t> message = request->message(block);
    // Every exchange may wait the full five silent polls: an answer ends as
    // soon as it is complete or the server closes, not at a pause inside it.
    return sendAndReceive(to.host, to.port, message.data(), message.size(), answer, to.timing.maxIdlePolls,
                          answerCompletion(request->messageId, askedSerials), to.timing);
}

int CloudClient::reportOnly(const std::optional<CloudRequest> &request) const
{
    CloudAnswer answer;
    if (const int r = exchange(request, answer))
        return r;
    // exchange() has returned an error for an empty optional, so request holds a value here.
    return mapReplyCode(answer.data(), answer.size, request->messageId);
}

// devices must have room for KORVEL_CLOUD_MAX_DEVICES entries, the most that parseDeviceList()
// copies. The result is the number of devices or an error code.
int CloudClient::getDeviceByUserName(KorvelCloudDeviceInfo *devices, const char *userName, const char *password)
{
    if (!devices)
        return KORVEL_CLOUD_ERR_MALFORMED;
    CloudAnswer answer;
    // A failed exchange keeps its own code: an unreachable server is not a wrong password.
    if (const int r =
            exchange(xmlRequest(MessageId::Login, "LoginMessage", accountChildren(userName, password)), answer))
        return r;
    return parseDeviceList(answer, devices);
}

int CloudClient::getDevicesState(const char *const *serials, int count, unsigned char *states)
{
    // A negative count asks for no serials, and with none asked both pointers may be null.
    const size_t asked = size_t(count > 0 ? count : 0);
    if (asked > 0 && (!serials || !states))
        return KORVEL_CLOUD_ERR_MALFORMED;
    std::vector<std::string> texts;
    texts.reserve(asked);
    for (size_t i = 0; i < asked; ++i)
        texts.push_back(argText(serials[i]));
    // Set before the exchange, so that a failed one also leaves the states unknown instead of as
    // the caller had them.
    std::fill(states, states + asked, uint8_t(KORVEL_CLOUD_STATE_UNKNOWN));
    CloudAnswer answer;
    const int r = exchange(buildStateQuery(texts, count), answer, asked);
    if (r < 0)
        return r;
    return readListState(answer, texts, states);
}

int CloudClient::getDeviceState(const char *serial)
{
    CloudAnswer answer;
    const int r = exchange(singleStateQuery(argText(serial)), answer);
    if (r < 0)
        return r;
    return readSingleState(answer);
}

int CloudClient::userRegister(const char *userName, const char *password, const char *email)
{
    return reportOnly(
        xmlRequest(MessageId::Register, "RegisterMessage",
                   {{"UserName", argText(userName)}, {"Password", argText(password)}, {"Email", argText(email)}}));
}

int CloudClient::userCheckValid(const char *userName)
{
    return reportOnly(xmlRequest(MessageId::CheckUser, "CheckUserMessage", {{"UserName", argText(userName)}}));
}

int CloudClient::changePsw(const char *userName, const char *oldPassword, const char *newPassword)
{
    return reportOnly(xmlRequest(MessageId::ChangePsw, "ChangePswMessage",
                                 {{"UserName", argText(userName)},
                                  {"OldPassword", argText(oldPassword)},
                                  {"NewPassword", argText(newPassword)}}));
}

int CloudClient::addDevice(const KorvelCloudAddDeviceInfo &device, const char *userName, const char *password)
{
    std::vector<XmlChild> children = accountChildren(userName, password);
    // fieldText() reads up to the NUL or the end of the field, so a completely filled field needs
    // no NUL.
    children.insert(children.end(), {{"Devmac", fieldText(device.Devmac)},
                                     {"Devname", fieldText(device.Devname)},
                                     {"Devip", fieldText(device.Devip)},
                                     {"devPort", fieldText(device.devPort)},
                                     {"loginName", fieldText(device.loginName)},
                                     {"loginPsw", fieldText(device.loginPsw)}});
    return reportOnly(xmlRequest(MessageId::AddDevice, "AddDeviceMessage", children));
}

int CloudClient::changeDevInfo(const KorvelCloudDeviceInfo *device, const char *userName, const char *password)
{
    if (!device)
        return KORVEL_CLOUD_ERR_MALFORMED;
    std::vector<XmlChild> children = accountChildren(userName, password);
    // The record's DeviceID goes out as Devmac and its Alias as Devname, the element names
    // addDevice() uses too.
    children.insert(children.end(), {{"Devmac", fieldText(device->DeviceID)},
                                     {"Devname", fieldText(device->Alias)},
                                     {"loginName", fieldText(device->LoginName)},
                                     {"loginPsw", fieldText(device->LoginPsw)}});
    return reportOnly(xmlRequest(MessageId::ChangeDevice, "ChangeDeviceMessage", children));
}

int CloudClient::deleteDevice(const char *serial, const char *userName, const char *password)
{
    std::vector<XmlChild> children = accountChildren(userName, password);
    children.push_back({"Devmac", argText(serial)});
    return reportOnly(xmlRequest(MessageId::DeleteDevice, "DeleteDeviceMessage", children));
}

int CloudClient::testUpdate(KorvelCloudUpdateInfo *update, KorvelCloudPicInfo *pics, int picCount)
{
    if (!update)
        return KORVEL_CLOUD_ERR_MALFORMED;
    const int count = pics && picCount > 0 ? picCount : 0;
    std::vector<PicQuery> queries;
    // The order matters: parseUpdateReply() fills pics by position, so the first Pic of the answer
    // goes to pics[0] whatever its name.
    for (int i = 0; i < count; ++i)
        queries.push_back({fieldText(pics[i].PicName), fieldText(pics[i].PicTime)});
    CloudAnswer answer;
    if (const int r = exchange(updateRequest(fieldText(update->Version), queries), answer))
        return r;
    // An answer that is not an update answer leaves the record as it was.
    parseUpdateReply(answer, update, pics, count);
    return KORVEL_CLOUD_DONE;
}

int CloudClient::restorePsw(const char *userName, const char *newPassword)
{
    return reportOnly(xmlRequest(MessageId::RestorePsw, "RestorePswMessage",
                                 {{"UserName", argText(userName)}, {"NewPassword", argText(newPassword)}}));
}

int CloudClient::copyDeviceInfo(const char *serial, const char *sourceUser, const char *destUser,
                                const char *deviceName)
{
    return reportOnly(xmlRequest(MessageId::CopyDevInfo, "CopyDevInfoMessage",
                                 {{"SrcUser", argText(sourceUser)},
                                  {"DestUser", argText(destUser)},
                                  {"Devmac", argText(serial)},
                                  {"DevName", argText(deviceName)}}));
}
