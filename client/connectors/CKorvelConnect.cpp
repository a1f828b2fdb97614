/*
 * Connects the client to devices through the Pardix SDK: logs in by address, cloud serial or UUID,
 * starts and stops live plays, steers PTZ, and reads and writes device configuration.
 * ConnectDevice picks the form of login and leaves the rest to Login, whose handle the later calls
 * take. Alarm, disconnect and reconnect reports enter through static trampolines, which get the
 * connector back from their user pointer, copy the registered callback under m_callbackMutex and
 * call it unlocked. Play data is dispatched by play handle to the entry that ConnectChanel stored
 * and DisconnectChanel removes.
 */
#include "CKorvelConnect.h"

#include "AppPaths.h"
#include "CMyThread.h"
#include "ClientSettingsKeys.h"
#include "ConnectorsLog.h"
#include "FixedText.h"
#include "Pardix.h"

#include <QDebug>
#include <QFile>
#include <QHostAddress>
#include <QHostInfo>
#include <QSettings>

#include <cstring>

namespace {

constexpr size_t InfoSize = PARDIX_DEVICE_INFO_SIZE;
constexpr int AlarmRecordSize = PARDIX_ALARM_RECORD_SIZE;

std::mutex g_resolverMutex;
CKorvelConnect::Resolver g_resolver;

QString resolveName(const QString &name)
{
    {
        // The resolver runs with the lock held, so it must not call SetResolver or ResolveName:
        // the mutex is not recursive. Its answer is final, even an empty one; the system lookup
        // below runs only while no resolver is set.
        std::lock_guard<std::mutex> lk(g_resolverMutex);
        if (g_resolver)
            return g_resolver(name);
    }
    // Blocks the calling thread until the lookup ends. The first IPv4 address wins; a failed
    // lookup, or a name with IPv6 addresses only, gives the empty text that ConnectDevice takes as
    // unresolved.
    const QHostInfo info = QHostInfo::fromName(name);
    for (const auto &a : info.addresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol)
            return a.toString();
    return QString();
}

bool isDottedIPv4(const QString &text)
{
    QHostAddress a;
    return a.setAddress(text) && a.protocol() == QAbstractSocket::IPv4Protocol && text.count(QLatin1Char('.')) == 3;
}

QSettings configIni()
{
    // QSettings cannot be copied, so it has to be built in the return statement itself, where
    // C++17 constructs it directly in the caller.
    return QSettings(ClientSettings::configFile(AppPaths::dataRoot()), QSettings::IniFormat);
}

// The match is exact, case included, and an unlisted name gives 0, the same as English. The
// numbers have gaps (14 is followed by 16), so a table position cannot stand in for them.
int languageNumber(const QString &language)
{
    static const struct
    {
        const char *name;
        int number;
    } table[] = {
        {"English", 0},   {"SimpChinese", 1}, {"TradChinese", 2}, {"Italian", 3},  {"Spanish", 4}, {"Japanese", 5},
        {"Russian", 6},   {"French", 7},      {"German", 8},      {"Portugal", 9}, {"Turkey", 10}, {"Poland", 11},
        {"Romanian", 12}, {"Hungarian", 13},  {"Suomi", 14},      {"Korean", 16},  {"Farsi", 17},  {"Thai", 19},
        {"Greek", 20},    {"Brazilian", 23},  {"Hebrew", 24},     {"Arabic", 26},  {"Czech", 28},  {"Bulgarian", 29},
    };
    for (const auto &e : table)
        if (language == QLatin1String(e.name))
            return e.number;
    return 0;
}

// Folds SDK event numbers into the types the alarm callback gets: events 1 to 3 become 1, 25
// becomes 3, an unlisted one such as 7 becomes 12. Type 11 does not come from here;
// MessageTrampoline gives it to device messages.
int alarmTypeOf(int event)
{
    switch (event) {
    case 1:
    case 2:
    case 3:
        return 1;
    case 4:
        return 2;
    case 5:
        return 0;
    case 6:
        return 4;
    case 25:
        return 3;
    case 11:
        return 6;
    case 12:
        return 5;
    case 34:
        return 7;
    case 39:
        return 8;
    case 40:
        return 9;
    default:
        return 12;
    }
}

// Reading and writing have separate limits: command 134 gets 15000 both ways, but 192 gets 15000
// here and only 5000 in configSetTimeout.
int configGetTimeout(int command)
{
    switch (command) {
    case 51:
    case 129:
        return 10000;
    case 134:
    case 192:
        return 15000;
    default:
        return 3000;
    }
}

int configSetTimeout(int command)
{
    return command == 52 || command == 134 || command == 161 ? 15000 : 5000;
}

// The name must be terminated, which ConnectDevice sees to before the call. The comparison is
// case-sensitive.
bool isReservedUser(const char *name)
{
    return !std::strcmp(name, "guest") || !std::strcmp(name, "666666") || !std::strcmp(name, "default");
}

} // namespace

CKorvelConnect::CKorvelConnect()
{
    const QString server = ClientSettings::kRelayServer.read(configIni());
    if (!server.isEmpty())
        Pardix_SetServerAddress(0, server.toLocal8Bit().constData(), 0);
    // A failed start is only recorded: the callbacks are registered and the ring is filled either
    // way. Each registration passes this as the user pointer that the trampolines cast back.
    m_sdkReady = Pardix_Init(&CKorvelConnect::DisconnectTrampoline, this) != 0;
    Pardix_SetMessageCallback(&CKorvelConnect::MessageTrampoline, this);
    Pardix_SetReconnectCallback(&CKorvelConnect::ReconnectTrampoline, this);
    for (auto &w : m_ring)
        w = std::make_unique<CMyThread>();
}

CKorvelConnect::~CKorvelConnect()
{
    // Running queries finish first: they call back through this connector.
    for (auto &w : m_ring)
        w->waitFinished();
    // Detached while the SDK is still up, because the user pointer they carry is this object,
    // which is about to go.
    Pardix_SetMessageCallback(nullptr, nullptr);
    Pardix_SetReconnectCallback(nullptr, nullptr);
    Pardix_Cleanup();
}

void CKorvelConnect::SetResolver(Resolver resolver)
{
    // Setting an empty function brings the system lookup back, since resolveName tests the
    // resolver before calling it.
    std::lock_guard<std::mutex> lk(g_resolverMutex);
    g_resolver = std::move(resolver);
}

QString CKorvelConnect::ResolveName(const QString &name)
{
    return resolveName(name);
}

bool CKorvelConnect::IsDottedIPv4(const QString &text)
{
    return isDottedIPv4(text);
}

// Writes the text in the local 8-bit encoding exactly as given, adding no line end. If the file
// cannot be opened the text is dropped, so a login does not fail over its log.
void CKorvelConnect::AppendConnectionLog(const QString &text)
{
    QFile f(AppPaths::inDataRoot(QStringLiteral("KorvelConnectDeviceLog.txt")));
    if (!f.open(QIODevice::Append))
        return;
    f.write(text.toLocal8Bit());
}

void CKorvelConnect::SendLanguage(int login)
{
    const QString language = ClientSettings::kLanguage.read(configIni());
    int32_t number = languageNumber(language);
    // The result is only logged: a device that refuses the language stays logged in.
    const int r = Pardix_SetDevConfig(login, PARDIX_CMD_LANGUAGE, -1, &number, sizeof number, 15000);
    qCDebug(lcConnectors) << " ChangeLanguage nRet = " << r << "Language:" << language;
}

int CKorvelConnect::Login(Halvo_DeviceInfo &d, Halvo_DeviceInfo *out, int mode, const char *target, int port,
                          bool sendLanguage)
{
    uint8_t info[InfoSize] = {};
    int error = 0;
    const int login = Pardix_Login(target, uint16_t(port), d.UserName, d.Password, info, &error, mode);
    const QString address = FixedText::read(d.Address);
    if (login > 0) {
        qCDebug(lcConnectors) << "login id = " << login;
        const int type = RecordField::getInt32(info, InfoSize, 332);
        if (out)
            out->LoginResult = 1;
        if (sendLanguage)
            SendLanguage(login);
        AppendConnectionLog(
            QStringLiteral("ip=%1,port=%2, login succeed,device type = %3").arg(address).arg(d.Port).arg(type));
        if (out) {
            out->DeviceType = type;
            out->AnalogChan = RecordField::getInt32(info, InfoSize, 288);
            out->DigitalChan = RecordField::getInt32(info, InfoSize, 324);
            out->AlarmInputChan = RecordField::getInt32(info, InfoSize, 296);
            out->AlarmChan = RecordField::getInt32(info, InfoSize, 300);
            // After a UUID login the record keeps the id it was made with. Otherwise the reported
            // serial replaces CloudID, and a device reporting none leaves it as it was.
            const QByteArray serial = FixedText::bytes(reinterpret_cast<const char *>(info) + 224, 64);
            if (mode == PARDIX_LOGIN_UUID)
                std::memcpy(out->CloudID, d.CloudID, sizeof out->CloudID);
            else if (!serial.isEmpty())
                FixedText::write(out->CloudID, serial);
            // With sendLanguage set, an empty text leaves DeviceText alone; without it, as from
            // ConnectDeviceEx, even an empty text is written.
            const QByteArray text = FixedText::bytes(reinterpret_cast<const char *>(info) + 336, 64);
            if (!text.isEmpty() || !sendLanguage)
                FixedText::write(out->DeviceText, text);
        }
        return login;
    }
    const QString failed = QStringLiteral("ip=%1,port=%2,error=%3, login failed").arg(address).arg(d.Port).arg(error);
    AppendConnectionLog(failed);
    qCDebug(lcConnectors) << "----->>>" << failed;
    // Only a login handle is a login: an SDK that refuses with a code of
    // zero or above has still refused.
    const int result = TranslateSdkFailure(error, 0);
    if (out)
        out->LoginResult = result;
    return result;
}

int CKorvelConnect::ConnectDevice(Halvo_DeviceInfo d, Halvo_DeviceInfo *out)
{
    // Terminated first because isReservedUser and the SDK read these arrays as C strings, and a
    // completely filled one has no end. The record is a copy, so the caller's stays unchanged.
    d.UserName[sizeof d.UserName - 1] = '\0';
    d.Password[sizeof d.Password - 1] = '\0';
    d.Address[sizeof d.Address - 1] = '\0';
    d.CloudID[sizeof d.CloudID - 1] = '\0';
    if (isReservedUser(d.UserName)) {
        const int r = TranslateSdkError(-11314, 0);
        if (out)
            out->LoginResult = r;
        return r;
    }
    // The SDK call names no login, so the values are set anew before an attempt: a UUID login gets
    // 5000 and 2 like an address login, and ConnectDeviceEx sets 10000 and 1.
    if (d.LoginType == HalvoLogin_CloudSerial)
        Pardix_SetConnectTime(15000, 3);
    else
        Pardix_SetConnectTime(5000, 2);

    switch (d.LoginType) {
    case HalvoLogin_CloudSerial:
        AppendConnectionLog(QStringLiteral("-->login type = cloud sn \r\n"));
        return Login(d, out, PARDIX_LOGIN_CLOUD_SERIAL, d.CloudID, 0, true);
    case HalvoLogin_Uuid:
        return Login(d, out, PARDIX_LOGIN_UUID, d.CloudID, 0, true);
    // Leaves the address as it stands; the default branch would take it for a name, as it is not
    // dotted IPv4.
    case HalvoLogin_IPv6:
        break;
    default: {
        AppendConnectionLog(QStringLiteral("-->login type = ip login \r\n"));
        const QString address = FixedText::read(d.Address);
        if (!isDottedIPv4(address)) {
            const QString resolved = resolveName(address);
            // Login is not reached, so out stays unwritten and the caller has only the 0 to go by.
            if (resolved.isEmpty())
                return 0;
            FixedText::write(d.Address, resolved);
        }
        break;
    }
    }
    AppendConnectionLog(QStringLiteral("before login, ip=%1,port=%2").arg(FixedText::read(d.Address)).arg(d.Port));
    return Login(d, out, d.LoginMode, d.Address, d.Port, true);
}

int CKorvelConnect::ConnectDeviceEx(Halvo_DeviceInfo d, Halvo_DeviceInfo *out)
{
    if (d.LoginType != HalvoLogin_CloudSerial)
        return 0;
    d.CloudID[sizeof d.CloudID - 1] = '\0';
    d.UserName[sizeof d.UserName - 1] = '\0';
    d.Password[sizeof d.Password - 1] = '\0';
    Pardix_SetConnectTime(10000, 1);
    AppendConnectionLog(QStringLiteral("-->login type = cloud sn \r\n"));
    return Login(d, out, PARDIX_LOGIN_CLOUD_SERIAL, d.CloudID, 0, false);
}

bool CKorvelConnect::DisconnectDevice(int login)
{
    // Shared with DisconnectChanel, so a logout and the stop of a play do not overlap.
    std::lock_guard<std::mutex> lk(m_sdkMutex);
    return Pardix_Logout(login) != 0;
}

// The pointer must have the function type that belongs to its kind, as the cast checks nothing.
// Null turns those reports off. An unknown kind stores nothing and is returned unchanged.
int CKorvelConnect::SetCallback(int kind, void *callback, void *user)
{
    std::lock_guard<std::mutex> lk(m_callbackMutex);
    switch (kind) {
    case CallbackAlarm:
        m_alarm = reinterpret_cast<AlarmCallback>(callback);
        m_alarmUser = user;
        Pardix_SetMessageCallback(&CKorvelConnect::MessageTrampoline, this);
        return 1;
    case CallbackDisconnect:
        m_disconnect = reinterpret_cast<DisconnectCallback>(callback);
        m_disconnectUser = user;
        return 1;
    case CallbackReconnect:
        m_reconnect = reinterpret_cast<ReconnectCallback>(callback);
        m_reconnectUser = user;
        return 1;
    default:
        return kind;
    }
}

bool CKorvelConnect::SetAlarmSubscribe(int login, bool on)
{
    return (on ? Pardix_StartAlarmSubscribe(login) : Pardix_StopAlarmSubscribe(login)) != 0;
}

int CKorvelConnect::MessageTrampoline(int login, const char *buffer, int length, void *user, int kind)
{
    auto *self = static_cast<CKorvelConnect *>(user);
    if (!self)
        return 1;
    AlarmCallback cb;
    void *cbUser;
    {
        // Callback and user are copied as a pair and called after the lock is released, so a
        // callback may itself call SetCallback without a deadlock.
        std::lock_guard<std::mutex> lk(self->m_callbackMutex);
        cb = self->m_alarm;
        cbUser = self->m_alarmUser;
    }
    if (!cb)
        return 1;
    if (kind == PARDIX_MSG_ALARM) {
        // The record may be shorter than the SDK's 172 bytes: read what is there.
        uint8_t record[AlarmRecordSize] = {};
        if (buffer && length > 0)
            std::memcpy(record, buffer, size_t(qMin(length, AlarmRecordSize)));
        // The event number is at byte 4 of the zero-filled copy: a record of 4 bytes reads as
        // event 0 and is reported as type 12. The callback gets the SDK's own buffer and length,
        // not the padded copy.
        cb(login, alarmTypeOf(RecordField::getInt32(record, sizeof record, 4)), buffer, length, cbUser);
    } else if (kind == PARDIX_MSG_DEVICE) {
        cb(login, 11, buffer, length, cbUser);
    }
    return 1;
}

void CKorvelConnect::DisconnectTrampoline(int login, const char *, int, void *user)
{
    auto *self = static_cast<CKorvelConnect *>(user);
    if (!self)
        return;
    DisconnectCallback cb;
    void *cbUser;
    {
        std::lock_guard<std::mutex> lk(self->m_callbackMutex);
        cb = self->m_disconnect;
        cbUser = self->m_disconnectUser;
    }
    // The login is the second argument here, after a fixed 0, while the alarm and reconnect
    // callbacks take it first.
    if (cb)
        cb(0, login, cbUser);
}

void CKorvelConnect::ReconnectTrampoline(int login, int type, int value, void *user)
{
    auto *self = static_cast<CKorvelConnect *>(user);
    if (!self || type != 1)
        return;
    ReconnectCallback cb;
    void *cbUser;
    {
        std::lock_guard<std::mutex> lk(self->m_callbackMutex);
        cb = self->m_reconnect;
        cbUser = self->m_reconnectUser;
    }
    if (cb)
        cb(login, 1, value, cbUser);
}

void CKorvelConnect::DataTrampoline(int handle, int dataType, const unsigned char *buffer, int length, void *user)
{
    if (auto *self = static_cast<CKorvelConnect *>(user))
        self->DispatchPlayData(handle, dataType, buffer, length);
}

int CKorvelConnect::ConnectChanel(int login, int channel, int stream, int, RealDataCallback callback, void *user)
{
    const int32_t client[5] = {channel, stream, 0, 0, 0};
    const int play = Pardix_RealPlay(login, client);
    if (play <= 0) {
        const int error = Pardix_GetLastError();
        qCDebug(lcConnectors).noquote() << QString::asprintf(
            "Start RealPlay Error,loginhandle=%d, channel=%d,stream = %d, error = %d", login, channel, stream, error);
        return 0;
    }
    // The entry must exist before the data callback is set: DataTrampoline finds its target by
    // play handle, and an earlier frame would find none.
    SetPlayCallback(play, callback, user);
    Pardix_SetRealDataCallback(play, &CKorvelConnect::DataTrampoline, this);
    return play;
}

bool CKorvelConnect::DisconnectChanel(int play, int, int)
{
    std::lock_guard<std::mutex> lk(m_sdkMutex);
    // Undoes ConnectChanel in reverse: the data is cut off, the play stopped, and only then the
    // entry removed, which happens even if the stop fails.
    Pardix_SetRealDataCallback(play, nullptr, nullptr);
    const bool ok = Pardix_StopRealPlay(play, 0) != 0;
    RemovePlayCallback(play);
    return ok;
}

int CKorvelConnect::MakeKeyFrame(int login, int channel, int stream)
{
    return Pardix_MakeKeyFrame(login, channel, stream);
}

// Commands 0 to 13 use only Value1 and the stop flag, 31 sends three values and the flag as one
// block, and other commands pass them singly. Only the low byte of Stop counts, so 256 acts as 0.
bool CKorvelConnect::PTZControl(int login, int command, int channel, const PtzParams *params, intptr_t, int, int)
{
    const PtzParams p = params ? *params : PtzParams{};
    const int stop = p.Stop & 0xFF;
    if (command >= 0 && command <= 13)
        return Pardix_PTZControl(login, channel, command, stop, p.Value1) != 0;
    if (command == 31) {
        const int32_t values[4] = {p.Value1, p.Value2, p.Value3, stop};
        return Pardix_PTZControlBlock(login, channel, values) != 0;
    }
    return Pardix_PTZControlEx(login, channel, command, p.Value1, p.Value2, p.Value3, stop) != 0;
}

int CKorvelConnect::GetDevConfig(int login, int, int command, int channel, void *buffer, int size, int *returned,
                                 bool raw)
{
    int result;
    int bytes = 0;
    // These three are device queries: the command minus 65534 indexes both tables, so 65535 asks
    // for kind 7 with 30000. The SDK is not told the size, so the buffer must hold the whole
    // answer, and returned receives 0.
    if (command >= 65534 && command <= 65536) {
        static const int kinds[] = {1, 7, 2};
        static const int timeouts[] = {10000, 30000, 30000};
        result = Pardix_QueryDevice(login, buffer, kinds[command - 65534], timeouts[command - 65534]) ? 1 : 0;
    } else {
        result = Pardix_GetDevConfig(login, command, channel, buffer, size, &bytes, configGetTimeout(command));
    }
    qCDebug(lcConnectors) << "Get Dev Config Type = " << command << "lRet=" << result;
    if (returned)
        *returned = bytes;
    return raw ? result : TranslateSdkError(result, 0);
}

int CKorvelConnect::SetDevConfig(int login, int, int command, int channel, const void *buffer, int size, bool raw)
{
    const int result = Pardix_SetDevConfig(login, command, channel, buffer, size, configSetTimeout(command));
    qCDebug(lcConnectors) << "Set Dev Config Type = " << command << "lRet=" << result;
    return raw ? result : TranslateSdkError(result, 0);
}
