/*
 * Connects one device channel's live stream to the decode channel of a play window. OpenVideo
 * picks the decode channel by window number, prepares it and then asks the vendor's connector for
 * the stream. The connector calls StreamThunk on its own thread, which turns a token back into the
 * session and hands the bytes to OnStreamData. CloseVideo stops the connector first and then the
 * decoder. The picture, sound and capture methods look the decode channel up again on each call,
 * so they do nothing or report failure while no window is attached.
 */
#include "CPreviewSession.h"

#include "CDecodeChannel.h"
#include "CDecodeChannelManager.h"
#include "LiveDevices.h"
#include "MediaLog.h"
#include "api/CDataCenter.h"
#include "api/CMessageCenter.h"
#include "api/ClientHelpers.h"
#include "connectors/ISocketInterFace.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>

#include <atomic>
#include <map>
#include <shared_mutex>

namespace {

// Sessions by the token the connector calls back with. A stream callback runs
// under the shared lock, so a session is never destroyed while one runs.
std::shared_mutex g_liveMutex;
// The constructor and destructor change this map under the exclusive lock. A token whose session
// is gone finds no entry, so a late callback is dropped instead of reaching freed memory, which a
// raw session pointer as user value could not ensure.
std::map<intptr_t, CPreviewSession *> g_live;
std::atomic<intptr_t> g_nextToken{1};

// Gates the fisheye query, whose command numbers and reply offsets are used for these vendor
// values; any other vendor counts as having no fisheye.
bool IsMakerVendor(int v)
{
    return v == 0 || v == 1 || v == 8 || v == 9 || v == 10;
}

// Without a data center the ordinary windowed path of OpenVideo is taken, because the fallback
// differs from the Selvane type tested there.
int ClientType()
{
    CDataCenter *dc = CDataCenter::Existing();
    return dc ? dc->GetClientType() : HalvoClientType_Torvin;
}

// Layout of the two raw replies read by FisheyeCheck: one flag byte at offset 171 of 204 bytes,
// and a four-byte mode at offsets 32 to 35 of 264 bytes. The sizes are also what the connector is
// told it may fill.
constexpr int kSystemInfoCommand = 9;
constexpr int kSystemInfoSize = 204;
constexpr int kFisheyeFlagOffset = 171;
constexpr int kFisheyeCommand = 145;
constexpr int kFisheyeSize = 264;
constexpr int kFisheyeModeOffset = 32;

} // namespace

CPreviewSession::CPreviewSession(int deviceId, int channel, int windowNo)
    : m_deviceId(deviceId), m_channel(channel), m_windowNo(windowNo), m_token(g_nextToken.fetch_add(1))
{
    // From here on callbacks can find the session; m_token is already set by the initializer list.
    std::unique_lock<std::shared_mutex> lock(g_liveMutex);
    g_live[m_token] = this;
}

CPreviewSession::~CPreviewSession()
{
    // The video is closed before the exclusive lock is taken. A connector that waits for its
    // running callback while disconnecting would deadlock if the lock were held here, since that
    // callback needs the shared side.
    if (m_realPlayHandle != 0)
        CloseVideo(0, 0);
    // Waits until the callbacks holding the shared lock have left; after the erase no new one can
    // reach this object.
    std::unique_lock<std::shared_mutex> lock(g_liveMutex);
    g_live.erase(m_token);
}

// The user value is the token cast to a pointer and must not be dereferenced. The shared lock is
// held for the whole of OnStreamData, so nothing called from there may destroy or create a session
// on the same thread.
void CPreviewSession::StreamThunk(int32_t handle, int32_t dataType, const uint8_t *buffer, int32_t length, void *user)
{
    std::shared_lock<std::shared_mutex> lock(g_liveMutex);
    auto it = g_live.find(reinterpret_cast<intptr_t>(user));
    if (it != g_live.end())
        it->second->OnStreamData(handle, dataType, buffer, length);
}

// The port is the window number given to OpenVideo, and -1 means closed. Callers must test for
// null each time, because CloseVideo can detach the channel between two calls.
CDecodeChannel *CPreviewSession::DecodeChannel()
{
    return m_decodePort < 0 ? nullptr : CDecodeChannelManager::Instance()->getChannel(m_decodePort);
}

// An all-zero rectangle with the enable flag off takes back a zoomed region, so the next stream in
// the window does not inherit it.
void CPreviewSession::ResetRegion(CDecodeChannel *channel, uintptr_t window)
{
    channel->SetDisplayRegion(window, 0, 0, 0, 0, 0, 0, false);
}

// Asks the device in two steps: the system information must carry the fisheye flag before the mode
// itself is requested. A failed query or a zero flag gives false and leaves the decode channel's
// mode as it was. When the mode is read it is passed on even if it is 0, which clears an earlier
// mode.
bool CPreviewSession::FisheyeCheck(int login)
{
    Halvo_DeviceInfo device;
    ISocketInterFace *socket = nullptr;
    if (!LiveDevices::Find(m_deviceId, device) || !IsMakerVendor(device.Vendor) ||
        !(socket = GetSocketInterFace(0, device.Vendor)))
        return false;
    // Zeroed first, so a byte the connector does not fill reads as no fisheye.
    uint8_t info[kSystemInfoSize] = {};
    int returned = 0;
    if (socket->GetDevConfig(login, 0, kSystemInfoCommand, -1, info, sizeof info, &returned, false) < 1 ||
        info[kFisheyeFlagOffset] == 0)
        return false;
    uint8_t fisheye[kFisheyeSize] = {};
    if (socket->GetDevConfig(login, 0, kFisheyeCommand, 0, fisheye, sizeof fisheye, &returned, false) < 1)
        return false;
    int32_t mode = 0;
    // Copied bytewise because the offset in a byte buffer gives no alignment guarantee for an
    // int32_t.
    std::memcpy(&mode, fisheye + kFisheyeModeOffset, sizeof mode);
    if (CDecodeChannel *channel = DecodeChannel())
        channel->SetFisheyeMode(mode);
    return mode != 0;
}

// Returns true once the connector has given a handle of 1 or more. The decode side is ready before
// ConnectChanel is called, because data may arrive before that call returns; OnStreamData needs
// the decode port and not the handle.
bool CPreviewSession::OpenVideo(uintptr_t window, int windowNo)
{
    // A session moved to another window leaves the decoder of its old window
    // stopped, so that window does not keep showing a frozen picture.
    if (m_realPlayHandle != 0 && m_decodePort >= 0 && m_decodePort != windowNo)
        if (CDecodeChannel *old = DecodeChannel()) {
            ResetRegion(old, old->GetPlayWnd());
            old->Stop();
            old->CloseStream();
        }
    // DecodeChannel() resolves through this value, so the old window's channel has to be shut down
    // above before it changes. From here on stream data goes to the new window's channel.
    m_decodePort = windowNo;
    m_windowNo = windowNo;
    Halvo_DeviceInfo device;
    if (!LiveDevices::Find(m_deviceId, device))
        return false;
    ISocketInterFace *socket = GetSocketInterFace(0, device.Vendor);
    CDecodeChannel *channel = DecodeChannel();
    if (!socket || !channel)
        return false;

    // This client type gets its picture through the channel's Quendle side: no play window is set
    // and neither open() nor StartPreview() is called. A stream still running is disconnected and
    // its Quendle closed before both are opened anew.
    if (ClientType() == HalvoClientType_Selvane) {
        if (m_realPlayHandle != 0) {
            socket->DisconnectChanel(m_realPlayHandle, device.LoginHandle, m_channel);
            channel->CloseQuendle();
        }
        channel->OpenQuendle();
        channel->SetVendorType(device.Vendor);
        const int handle = socket->ConnectChanel(device.LoginHandle, m_channel, m_streamType, 0,
                                                 &CPreviewSession::StreamThunk, reinterpret_cast<void *>(m_token));
        qCDebug(lcMedia) << "FUN_SELVANE pSocket->ConnectChanel() result = " << handle;
        qCDebug(lcMedia) << "pChannel type " << device.Vendor;
        // The handle is cleared so IsOpen() reports false, and the decode channel goes back to the
        // manager.
        if (handle < 1) {
            m_realPlayHandle = 0;
            ResetRegion(channel, window);
            CDecodeChannelManager::Instance()->releaseChannel(m_decodePort);
            return false;
        }
        m_realPlayHandle = handle;
        FisheyeCheck(device.LoginHandle);
        return true;
    }

    channel->SetPlayWnd(window);
    channel->SetDecodeMode(m_batchOpen);
    const bool opened = channel->open(device.Vendor, true);
    qCDebug(lcMedia) << "pChannel->open() result = " << opened;
    if (!opened)
        return false;
    const bool previewing = channel->StartPreview();
    qCDebug(lcMedia) << "pChannel->StartPreview() result = " << previewing;
    if (!previewing) {
        channel->CloseStream();
        return false;
    }

    int login = device.LoginHandle;
    // Windows 384 to 447 use logins apart from the device's main one. Window 390 takes
    // AuxLoginHandle and window 400 takes AlarmLoginHandle, as the split lies at 394.
    if (windowNo >= 384 && windowNo < 448) {
        const bool alarmRecord = windowNo >= 394;
        login = alarmRecord ? device.AlarmLoginHandle : device.AuxLoginHandle;
        // No such login exists yet, so one is made now and stored with the device for the next
        // open. ConnectDevice gets a copy to write into, which keeps the device record used below
        // unchanged.
        if (login < 1) {
            Halvo_DeviceInfo copy = device;
            login = socket->ConnectDevice(copy, &copy);
            LiveDevices::StoreExtraLogin(
                m_deviceId, alarmRecord ? LiveDevices::ExtraLogin::AlarmRecord : LiveDevices::ExtraLogin::Preview,
                login);
        }
    }
    // The handle is zeroed at once, so a failing ConnectChanel below leaves the session marked
    // closed instead of holding a dead handle.
    if (m_realPlayHandle != 0) {
        socket->DisconnectChanel(m_realPlayHandle, login, m_channel);
        m_realPlayHandle = 0;
    }
    if (CDataCenter *dc = CDataCenter::Existing())
        channel->SetFluencyLevel(dc->GetFluencyLevel());
    const int handle = socket->ConnectChanel(login, m_channel, m_streamType, 0, &CPreviewSession::StreamThunk,
                                             reinterpret_cast<void *>(m_token));
    qCDebug(lcMedia) << "pSocket->ConnectChanel() result = " << handle;
    if (handle >= 1) {
        m_realPlayHandle = handle;
        const bool fisheye = FisheyeCheck(login);
        // Tells the client that this window plays and whether the picture is fisheye (1) or flat
        // (0).
        CMessageCenter::NotifyClient(3, 27, m_deviceId, fisheye ? 1 : 0, windowNo, 0, 0, 0);
        return true;
    }
    ResetRegion(channel, window);
    channel->Stop();
    channel->CloseStream();
    return false;
}

// Stops the stream at the connector before closing the decoder, so data does not keep arriving for
// a channel being shut. A failed disconnect gives -100 but the local side is still torn down. A
// device no longer listed skips the disconnect and counts as 0. The second parameter is unused.
int CPreviewSession::CloseVideo(uintptr_t window, int)
{
    int result = 0;
    Halvo_DeviceInfo device;
    if (LiveDevices::Find(m_deviceId, device)) {
        if (ISocketInterFace *socket = GetSocketInterFace(0, device.Vendor))
            if (!socket->DisconnectChanel(m_realPlayHandle, device.LoginHandle, m_channel))
                result = -100;
    }
    if (CDecodeChannel *channel = DecodeChannel()) {
        ResetRegion(channel, window);
        channel->Stop();
        channel->CloseStream();
        channel->CloseQuendle();
        m_realPlayHandle = 0;
        // The stream type falls back to 0, so a caller wanting another one must set it again
        // before reopening.
        m_streamType = 0;
        m_records[Manual].running = false;
        m_batchOpen = false;
        // Comes last, as it detaches the session from its channel: later calls get null from
        // DecodeChannel().
        m_decodePort = -1;
    }
    return result;
}

void CPreviewSession::ChangePlayWnd(uintptr_t window)
{
    CDecodeChannel *channel = DecodeChannel();
    if (channel && channel->IsOpened())
        channel->SetPlayWnd(window);
}

void CPreviewSession::OnStreamData(int, int, const uint8_t *data, int length)
{
    CDecodeChannel *channel = DecodeChannel();
    if (!channel)
        return;
    channel->InputData(data, length);
    int width = 0, height = 0;
    // The client is told about the picture size when it differs from the last one reported, not
    // for every packet. The remembered size starts at 0 by 0, so the first decoded picture is
    // reported.
    if (channel->GetPictureSize(&width, &height) && (width != m_lastWidth || height != m_lastHeight)) {
        m_lastWidth = width;
        m_lastHeight = height;
        CMessageCenter::NotifyClient(3, 7, m_windowNo, width, height, 0, 0, 0);
    }
}

bool CPreviewSession::SetColor(int brightness, int contrast, int saturation, int hue)
{
    CDecodeChannel *channel = DecodeChannel();
    return channel && channel->IsOpened() && channel->SetColor(brightness, contrast, saturation, hue);
}

void CPreviewSession::SetDisplayRegion(uintptr_t window, int fromX, int fromY, int toX, int toY, int width, int height,
                                       bool enable)
{
    if (CDecodeChannel *channel = DecodeChannel())
        channel->SetDisplayRegion(window, fromX, fromY, toX, toY, width, height, enable);
}

void CPreviewSession::SetDisplayArea(uintptr_t window, int a, int b, int c, int d)
{
    CDecodeChannel *channel = DecodeChannel();
    if (channel && channel->IsOpened())
        channel->SetDisplayArea(window, a, b, c, d);
}

bool CPreviewSession::SetRenderStatus(bool on)
{
    CDecodeChannel *channel = DecodeChannel();
    return channel && channel->SetRenderStatus(on);
}

void CPreviewSession::SetFluencyLevel(int level)
{
    if (CDecodeChannel *channel = DecodeChannel())
        channel->SetFluencyLevel(level);
}

// m_soundOn takes the channel's answer, so it stays false when opening fails. Without a channel
// the flag is left alone.
bool CPreviewSession::OpenSound()
{
    CDecodeChannel *channel = DecodeChannel();
    if (!channel)
        return false;
    m_soundOn = channel->OpenSound();
    return m_soundOn;
}

bool CPreviewSession::CloseSound()
{
    CDecodeChannel *channel = DecodeChannel();
    if (!channel)
        return false;
    const bool closed = channel->CloseSound();
    // A refused close means the sound still plays, so the flag stays true.
    m_soundOn = !closed;
    return closed;
}

bool CPreviewSession::SetVolume(int volume)
{
    CDecodeChannel *channel = DecodeChannel();
    // Scales 0..10 to the 16-bit range: 3 becomes 19660 and 10 becomes 65535. A value above 10
    // would wrap in the cast.
    return channel && channel->SetVolume(uint16_t(volume * 65535 / 10));
}

bool CPreviewSession::GetVolume(int &volume)
{
    CDecodeChannel *channel = DecodeChannel();
    if (!channel)
        return false;
    volume = int(channel->GetVolume()) * 10 / 65535;
    if (volume < 10)
        ++volume;
    return true;
}

bool CPreviewSession::CapturePicture(const QString &path)
{
    CDecodeChannel *channel = DecodeChannel();
    if (!channel)
        return false;
    // Either separator may end the folder part. For "C:/a/b.jpg" the cut is 4 and the folder
    // "C:/a" is created; a bare file name gives -1 and a file in the root gives 0, and neither
    // needs a folder.
    const int cut = std::max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
    if (cut > 0)
        CreateDirectoryPath(path.left(cut).toUtf8());
    return channel->CapturePicture(path.toUtf8().constData());
}

const char *CPreviewSession::GetRecordPath()
{
    CDecodeChannel *channel = DecodeChannel();
    // Without a channel the result is an empty string, not null, so callers can build a string
    // from it directly.
    return channel ? channel->GetRecordPath() : "";
}
