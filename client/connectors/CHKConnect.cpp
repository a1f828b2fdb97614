#include "CHKConnect.h"

#include "FixedText.h"
#include "HCPardix.h"

namespace {

constexpr int HikKind = 2;
constexpr size_t InfoSize = NET_DVR_DEVICE_INFO_SIZE;

} // namespace

CHKConnect::CHKConnect()
{
    m_sdkReady = NET_DVR_Init() != 0;
}

CHKConnect::~CHKConnect()
{
    NET_DVR_Cleanup();
}

int CHKConnect::ConnectDevice(Halvo_DeviceInfo d, Halvo_DeviceInfo *out)
{
    const QString address = DottedAddress(FixedText::read(d.Address), true);
    if (address.isEmpty())
        return 0;
    uint8_t info[InfoSize] = {};
    const QByteArray user = FixedText::bytes(d.UserName), password = FixedText::bytes(d.Password);
    const int login =
        NET_DVR_Login_V30(address.toUtf8().constData(), uint16_t(d.Port), user.constData(), password.constData(), info);
    if (login < 0) {
        if (out)
            out->LoginResult = TranslateSdkError(NET_DVR_GetLastError(), HikKind);
        return 0;
    }
    if (out) {
        const int channels = RecordField::getUInt8(info, InfoSize, 52);
        const int digital = RecordField::getUInt8(info, InfoSize, 55);
        out->LoginResult = 1;
        out->DeviceType = DeviceTypeOfChannels(channels, digital);
        out->AnalogChan = channels;
        out->DigitalChan = digital;
        out->AlarmChan = RecordField::getUInt8(info, InfoSize, 48);
    }
    return login + 1;
}

bool CHKConnect::DisconnectDevice(int login)
{
    return NET_DVR_Logout(login - 1) != 0;
}

int CHKConnect::ConnectChanel(int login, int channel, int stream, int, RealDataCallback callback, void *user)
{
    // Held until the entry is in the map: the SDK sends the stream header
    // with the first frame, which can come before its start returns here,
    // and the trampoline waits for the lock before it gives up on a handle.
    std::lock_guard<std::mutex> lk(m_sdkMutex);
    uint8_t preview[NET_DVR_PREVIEW_INFO_SIZE] = {};
    RecordField::setInt32(preview, sizeof preview, 0, channel + 1);
    RecordField::setInt32(preview, sizeof preview, 4, stream);
    const int play = NET_DVR_RealPlay_V30(login - 1, preview, &CHKConnect::DataTrampoline, this, 0);
    if (play < 0) {
        NET_DVR_GetLastError();
        return -1;
    }
    SetPlayCallback(play + 1, callback, user);
    return play + 1;
}

void CHKConnect::DataTrampoline(int32_t play, int32_t dataType, const uint8_t *buffer, int32_t length, void *user)
{
    auto *self = static_cast<CHKConnect *>(user);
    if (!self || self->DispatchPlayData(play + 1, dataType, buffer, length))
        return;
    // A handle not in the map yet may be one that ConnectChanel is storing.
    {
        std::lock_guard<std::mutex> starting(self->m_sdkMutex);
    }
    self->DispatchPlayData(play + 1, dataType, buffer, length);
}

bool CHKConnect::DisconnectChanel(int play, int, int)
{
    const bool ok = NET_DVR_StopRealPlay(play - 1) != 0;
    RemovePlayCallback(play);
    return ok;
}

int CHKConnect::MakeKeyFrame(int login, int channel, int stream)
{
    // Key frames are asked of the stream and channel being played: stream 0
    // is the main stream, and the SDK numbers channels from 1 as in preview.
    const int sdkChannel = channel + 1;
    if (stream == 1)
        return NET_DVR_MakeKeyFrameSub(login - 1, sdkChannel) != 0;
    return NET_DVR_MakeKeyFrame(login - 1, sdkChannel) != 0;
}

bool CHKConnect::PTZControl(int, int, int, const PtzParams *, intptr_t, int, int)
{
    return false;
}

int CHKConnect::QueryRecordFile(RecordQuery, RecordCallback, void *)
{
    return HALVO_CLIENT_ERROR_NOT_SUPPORTED;
}

bool CHKConnect::SearchDevice(Halvo_LanDeviceInfo *, int, int *, int)
{
    return false;
}

bool CHKConnect::SyncDeviceTime(int)
{
    return false;
}

int CHKConnect::ModifyIPWithoutLogin(const LanAddressChange *)
{
    return HALVO_CLIENT_ERROR_NOT_SUPPORTED;
}

bool CHKConnect::SetAlarmSubscribe(int, bool)
{
    return false;
}

bool CHKConnect::RebootDevice(int login)
{
    return NET_DVR_RebootDVR(login - 1) != 0;
}

bool CHKConnect::ClearDeviceLog(int)
{
    return true;
}
