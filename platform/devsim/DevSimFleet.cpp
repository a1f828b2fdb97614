/*
 * Keeps the simulated devices in one list behind a recursive mutex and answers lookups, logins and
 * fault settings from it. The list is filled on first use from fleet.json, or from the built-in
 * fleet when that file is missing or refused. Callers name a device by its id, get copies of
 * records, and change the live one through update. Delayed work, such as the end of a reboot or a
 * scripted alarm, waits in a map sorted by due time, which a thread of its own empties. Listeners
 * have a separate mutex and are called from a copy of their table.
 */
#include "DevSimFleet.h"

#include "OnvifCameraFleet.h"

#include "AppPaths.h"
#include "DevSimLog.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <utility>

namespace devsim {

Fleet &Fleet::instance()
{
    static Fleet fleet;
    return fleet;
}

Fleet::Fleet() = default;

// Work that is not yet due is dropped: the timer loop tests m_stop before it looks at the next
// entry. Work already running is waited for by the join.
Fleet::~Fleet()
{
    {
        // The flag is set under the timer's mutex so that the loop cannot test it, miss the change
        // and then go to sleep after the notification has passed.
        std::lock_guard<std::mutex> lk(m_timerMutex);
        m_stop = true;
    }
    m_timerCv.notify_all();
    if (m_timerThread.joinable())
        m_timerThread.join();
}

// Holding the mutex across the whole load makes a second thread wait for the finished fleet
// instead of loading it again. The mutex has to be recursive, because reload takes it again in
// setDevices. That call sets m_loaded, so later queries on this thread return at once even while
// reload is still serving the cameras.
void Fleet::ensureLoaded() const
{
    std::lock_guard<std::recursive_mutex> lk(m_mutex);
    if (m_loaded)
        return;
    const_cast<Fleet *>(this)->reload();
}

namespace {

QString kindName(int k)
{
    switch (k) {
    case KindDvr:
        return QStringLiteral("DVR");
    case KindNvr:
        return QStringLiteral("NVR");
    case KindDecoder:
        return QStringLiteral("decoder");
    default:
        return QStringLiteral("IPC");
    }
}

// A number of the fleet file within [lo, hi]; fallback when the member is
// missing or not a number. The file is outside input: a count or a time that
// no device has would overflow the sums the client builds or stall a search.
int number(const QJsonValue &v, int fallback, int lo, int hi)
{
    // A number in quotes counts as missing: "80" gives the fallback, which is returned without
    // being clamped.
    if (!v.isDouble())
        return fallback;
    // The clamp is done on doubles, before the conversion, because a double outside the range of
    // int cannot be converted to int. A port of 70000 becomes 65535, and a fraction is cut off.
    return int(qBound(double(lo), v.toDouble(), double(hi)));
}

int number(const QJsonObject &o, const char *key, int fallback, int lo, int hi)
{
    return number(o.value(QLatin1String(key)), fallback, lo, hi);
}

// Ranges of the fleet file's numbers (docs/DEVELOPMENT.md gives them with the fleet file).
constexpr int MaxChannels = 256;
constexpr int MaxAlarms = 64;
constexpr int MaxRecordDays = 366;
constexpr int MaxLatencyMs = 30000;
constexpr int MaxSdkCode = 100000;
constexpr int MaxDiskMB = 64 * 1024 * 1024;
constexpr int AbilityBlockSize = 204;

// Takes the type as a number or as a word in any case, so the "DVR" and "NVR" that kindName writes
// are read back. An unknown or missing type becomes KindIpc, which is also what kindName falls
// back to.
int kindFromJson(const QJsonValue &v)
{
    if (v.isDouble())
        return qBound(int(KindDvr), v.toInt(), int(KindDecoder));
    const QString s = v.toString().toLower();
    if (s == QLatin1String("dvr"))
        return KindDvr;
    if (s == QLatin1String("nvr"))
        return KindNvr;
    if (s == QLatin1String("decoder"))
        return KindDecoder;
    return KindIpc;
}

// Used when the fleet file has no numeric port for the device: vendor 2 without a port gets 8000,
// and a vendor not listed here gets 34567.
int defaultPort(int vendor)
{
    switch (vendor) {
    case 1:
        return 80;
    case 2:
        return 8000;
    case 3:
        return 37777;
    case 9:
        return 25001;
    default:
        return 34567;
    }
}

bool isLoopback(const QString &address)
{
    const QStringList parts = address.split(QLatin1Char('.'));
    return parts.size() == 4 && parts[0] == QLatin1String("127");
}

// Builds a device from its JSON object, with a default for what is missing. The order matters in
// places: the port needs the vendor, the analog count needs the kind, and the serial and host name
// fall back on the cloud serial and name read before them.
Device deviceFromJson(const QJsonObject &o)
{
    Device d;
    d.name = o.value("name").toString();
    d.vendor = number(o, "vendor", 0, 0, 10);
    d.kind = kindFromJson(o.value("type"));
    d.address = o.value("address").toString();
    d.port = number(o, "port", defaultPort(d.vendor), 1, 65535);
    d.cloudSerial = o.value("cloudSerial").toString();
    d.uuid = o.value("uuid").toString();
    const QJsonArray users = o.value("users").toArray();
    for (const auto &uv : users) {
        const QJsonObject u = uv.toObject();
        d.users.append({u.value("name").toString(), u.value("password").toString(), u.value("locked").toBool(), 0});
    }
    // Only a missing member brings the factory users. An empty array in the file is respected and
    // does not add them.
    if (!o.contains("users"))
        d.users = Device::factoryUsers();
    d.maxFailures = number(o, "maxFailures", 3, 1, 1000);
    d.blacklisted = o.value("blacklisted").toBool(false);
    d.maxLogins = number(o, "maxLogins", 128, 0, 1024);
    d.analog = number(o, "analog", d.kind == KindIpc ? 1 : 0, 0, MaxChannels);
    d.digital = number(o, "digital", 0, 0, MaxChannels);
    d.alarmIn = number(o, "alarmIn", 0, 0, MaxAlarms);
    d.alarmOut = number(o, "alarmOut", 0, 0, MaxAlarms);
    // Without its own serial a device announces its cloud serial, which is
    // what its login reports.
    d.serial = o.value("serial").toString(d.cloudSerial);
    d.mac = o.value("mac").toString();
    d.hostName = o.value("hostName").toString(d.name);
    // The mask passes its current value as the default, so the one set by Device itself stays when
    // the file has none. Gateway and firmware work the same way.
    d.mask = o.value("mask").toString(d.mask);
    d.ipv6 = o.value("ipv6").toString();
    d.gateway = o.value("gateway").toString(d.gateway);
    d.deviceText = o.value("deviceText").toString();
    d.firmware = o.value("firmware").toString(d.firmware);
    d.fisheye = o.value("fisheye").toBool(false);
    d.ballast = o.value("ballast").toBool(false);
    d.plateCamera = o.value("plateCamera").toBool(false);
    d.fisheyeLens = qBound(0, o.value("fisheyeLens").toInt(1), 3);
    d.motionAbility = o.value("motionAbility").toBool(true);
    d.statusAbility = o.value("statusAbility").toBool(true);
    d.logStorageAbility = o.value("logStorageAbility").toBool(true);
    d.volumeAbility = o.value("volumeAbility").toBool(true);
    const QJsonObject ability = o.value("ability").toObject();
    for (auto it = ability.begin(); it != ability.end(); ++it) {
        bool ok = false;
        const int byte = it.key().toInt(&ok);
        // Keys are byte offsets written as text, 0 to 203; others are skipped. Values keep their
        // low 8 bits, so "7": 300 stores 44 at offset 7.
        if (ok && byte >= 0 && byte < AbilityBlockSize)
            d.abilityBytes.insert(byte, it.value().toInt() & 0xFF);
    }
    d.mainH265 = o.value("mainCodec").toString() == QLatin1String("h265");
    d.subH265 = o.value("subCodec").toString() == QLatin1String("h265");
    d.recordDays = number(o, "recordDays", 3, 0, MaxRecordDays);
    d.recordFileSeconds = number(o, "recordFileSeconds", 15 * 60, 1, 24 * 3600);
    for (const auto &dv : o.value("disks").toArray()) {
        const QJsonObject x = dv.toObject();
        // The total is read first because it is the upper limit for the free space: a disk of 1000
        // MB with 5000 MB free is stored with 1000 free.
        const int total = number(x, "totalMB", 0, 0, MaxDiskMB);
        d.disks.append({total, number(x, "freeMB", 0, 0, total), number(x, "state", 0, 0, 1)});
    }
    for (const auto &lv : o.value("log").toArray()) {
        const QJsonObject x = lv.toObject();
        LogEntry e;
        e.time = QDateTime::fromString(x.value("time").toString(), Qt::ISODate).toSecsSinceEpoch();
        e.type = x.value("type").toString();
        e.user = x.value("user").toString();
        e.data = x.value("data").toString();
        d.log.append(e);
    }
    for (const auto &av : o.value("alarmScript").toArray()) {
        const QJsonObject x = av.toObject();
        // The values are matched to the fields by position, so this order must follow the
        // declaration of the script step.
        d.alarmScript.append({number(x, "afterMs", 0, 0, 3600 * 1000), number(x, "event", 0, 0, 255),
                              number(x, "channel", 0, 0, MaxChannels - 1), number(x, "status", 1, 0, 1),
                              number(x, "count", 1, 1, 1000000), number(x, "perSecond", 0, 0, 100000)});
    }
    d.faults.online = !o.value("offline").toBool(false);
    // Zero means that logins are not refused. Negative codes are allowed, hence the range on both
    // sides of zero.
    d.faults.refuseLogin = number(o, "refuseLogin", 0, -MaxSdkCode, MaxSdkCode);
    d.faults.latencyMs = number(o, "latencyMs", 0, 0, MaxLatencyMs);
    const QJsonObject errs = o.value("errors").toObject();
    for (auto it = errs.begin(); it != errs.end(); ++it)
        d.faults.forcedErrors.insert(it.key(), number(it.value(), 0, -MaxSdkCode, MaxSdkCode));
    for (const auto &sv : o.value("refusedSplits").toArray())
        d.faults.refusedSplits.append(number(sv, 0, 0, 64));
    return d;
}

// Writes the members that deviceFromJson reads, under the same names, so a new setting has to be
// added to both. Running state is left out: failure counts, a reboot in progress and the clock
// offset do not survive a save and load.
QJsonObject deviceToJson(const Device &d)
{
    QJsonObject o;
    o["name"] = d.name;
    o["vendor"] = d.vendor;
    o["type"] = kindName(d.kind);
    o["address"] = d.address;
    o["port"] = d.port;
    o["cloudSerial"] = d.cloudSerial;
    o["uuid"] = d.uuid;
    QJsonArray users;
    for (const auto &u : d.users)
        users.append(QJsonObject{{"name", u.name}, {"password", u.password}, {"locked", u.locked}});
    // Written even when empty, since a missing member would bring the factory users back on the
    // next load.
    o["users"] = users;
    o["maxFailures"] = d.maxFailures;
    o["blacklisted"] = d.blacklisted;
    o["maxLogins"] = d.maxLogins;
    o["analog"] = d.analog;
    o["digital"] = d.digital;
    o["alarmIn"] = d.alarmIn;
    o["alarmOut"] = d.alarmOut;
    o["serial"] = d.serial;
    o["mac"] = d.mac;
    o["hostName"] = d.hostName;
    o["mask"] = d.mask;
    o["ipv6"] = d.ipv6;
    o["gateway"] = d.gateway;
    o["deviceText"] = d.deviceText;
    o["firmware"] = d.firmware;
    o["fisheye"] = d.fisheye;
    o["ballast"] = d.ballast;
    o["plateCamera"] = d.plateCamera;
    o["fisheyeLens"] = d.fisheyeLens;
    o["motionAbility"] = d.motionAbility;
    o["statusAbility"] = d.statusAbility;
    o["logStorageAbility"] = d.logStorageAbility;
    o["volumeAbility"] = d.volumeAbility;
    QJsonObject ability;
    for (auto it = d.abilityBytes.begin(); it != d.abilityBytes.end(); ++it)
        ability[QString::number(it.key())] = it.value();
    o["ability"] = ability;
    o["mainCodec"] = d.mainH265 ? "h265" : "h264";
    o["subCodec"] = d.subH265 ? "h265" : "h264";
    o["recordDays"] = d.recordDays;
    o["recordFileSeconds"] = d.recordFileSeconds;
    QJsonArray disks;
    for (const auto &x : d.disks)
        disks.append(QJsonObject{{"totalMB", x.totalMB}, {"freeMB", x.freeMB}, {"state", x.state}});
    o["disks"] = disks;
    QJsonArray log;
    // The time is written as local time without an offset and read back as local time, so the file
    // keeps its meaning only within the same time zone.
    for (const auto &e : d.log)
        log.append(QJsonObject{{"time", QDateTime::fromSecsSinceEpoch(e.time).toString(Qt::ISODate)},
                               {"type", e.type},
                               {"user", e.user},
                               {"data", e.data}});
    o["log"] = log;
    QJsonArray script;
    for (const auto &a : d.alarmScript)
        script.append(QJsonObject{{"afterMs", a.afterMs},
                                  {"event", a.event},
                                  {"channel", a.channel},
                                  {"status", a.status},
                                  {"count", a.count},
                                  {"perSecond", a.perSecond}});
    o["alarmScript"] = script;
    // The file stores the opposite of the flag, so that a device without this member is online.
    o["offline"] = !d.faults.online;
    o["refuseLogin"] = d.faults.refuseLogin;
    o["latencyMs"] = d.faults.latencyMs;
    QJsonObject errs;
    for (auto it = d.faults.forcedErrors.begin(); it != d.faults.forcedErrors.end(); ++it)
        errs[it.key()] = it.value();
    o["errors"] = errs;
    QJsonArray splits;
    for (int n : d.faults.refusedSplits)
        splits.append(n);
    o["refusedSplits"] = splits;
    return o;
}

} // namespace

// Installs the fleet first and serves its cameras second, as the servers are made for the devices
// then in the list. Both branches end in setDevices, so m_loaded is set whichever fleet was taken.
void Fleet::reload()
{
    QFile f(AppPaths::inDataRoot(QStringLiteral("fleet.json")));
    QString error;
    // A file that cannot be opened leaves the error empty, so the built-in fleet is used silently.
    // Only a file that was read and refused is logged.
    if (!f.open(QIODevice::ReadOnly) || !loadJson(f.readAll(), &error)) {
        if (!error.isEmpty())
            qCWarning(lcDevSim, "devsim: fleet.json ignored: %s", qPrintable(error));
        setDevices(defaultFleet());
    }
    // A loaded fleet's ONVIF cameras are real servers on their addresses.
    OnvifCameraFleet::instance().serveFleet();
}

// Collects the devices in a list of its own and installs them at the end, so a refused file leaves
// the current fleet as it was. An object without "devices" is accepted and gives an empty fleet.
// One address outside the loopback range refuses the whole file, while an empty address is
// allowed.
bool Fleet::loadJson(const QByteArray &json, QString *error)
{
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &pe);
    if (doc.isNull() || !doc.isObject()) {
        if (error)
            *error = pe.errorString();
        return false;
    }
    QList<Device> list;
    for (const auto &v : doc.object().value("devices").toArray()) {
        Device d = deviceFromJson(v.toObject());
        // The simulation never leaves the loopback network.
        if (!d.address.isEmpty() && !isLoopback(d.address)) {
            if (error)
                *error = QStringLiteral("address %1 is outside 127.0.0.0/8").arg(d.address);
            return false;
        }
        list.append(d);
    }
    setDevices(list);
    return true;
}

QByteArray Fleet::toJson() const
{
    QJsonArray arr;
    for (const auto &d : devices())
        arr.append(deviceToJson(d));
    return QJsonDocument(QJsonObject{{"devices", arr}}).toJson(QJsonDocument::Indented);
}

void Fleet::setDevices(QList<Device> list)
{
    std::lock_guard<std::recursive_mutex> lk(m_mutex);
    // The counter goes on from the fleet before, so an old id cannot hit a new device: after a
    // fleet of three, the next one starts at 4. Ids start at 1 because 0 stands for no device in
    // the lookups.
    for (auto &d : list)
        d.id = m_nextId++;
    m_devices = list;
    // Session counts and PTZ calls are kept by device id, so they mean nothing once the ids have
    // changed.
    m_sessions.clear();
    m_ptzCalls.clear();
    m_loaded = true;
}

void Fleet::forget()
{
    {
        std::lock_guard<std::recursive_mutex> lk(m_mutex);
        m_timeScale = 1.0;
        // Without a loaded fleet there is nothing more to undo, and only the time scale had to be
        // put back.
        if (!m_loaded)
            return;
    }
    // The old fleet's ONVIF servers go first, outside the fleet's lock: their
    // threads ask the fleet, and the first use that loads the fleet again
    // holds that lock while it serves the new one.
    OnvifCameraFleet::instance().stopAll();
    std::lock_guard<std::recursive_mutex> lk(m_mutex);
    m_devices.clear();
    m_sessions.clear();
    m_ptzCalls.clear();
    m_nextId = 1;
    m_loaded = false;
}

void ForgetFleet()
{
    Fleet::instance().forget();
}

void Fleet::recordPtz(const PtzCall &call)
{
    std::lock_guard<std::recursive_mutex> lk(m_mutex);
    m_ptzCalls.append(call);
}

QList<PtzCall> Fleet::ptzCalls(int deviceId) const
{
    std::lock_guard<std::recursive_mutex> lk(m_mutex);
    QList<PtzCall> out;
    for (const auto &c : m_ptzCalls)
        if (c.deviceId == deviceId)
            out.append(c);
    return out;
}

QList<Device> Fleet::devices() const
{
    ensureLoaded();
    std::lock_guard<std::recursive_mutex> lk(m_mutex);
    // A list of the caller's own, copied under the lock: one that shared the
    // fleet's would be read by the caller outside the lock while the next
    // update writes the fleet's in place.
    QList<Device> copy = m_devices;
    copy.detach();
    return copy;
}

// Hands out a copy, which the caller may read without the lock but which does not follow later
// updates. A null out only asks whether the device exists.
bool Fleet::device(int id, Device *out) const
{
    ensureLoaded();
    std::lock_guard<std::recursive_mutex> lk(m_mutex);
    // Read through a const view: a walk needs no copy of its own.
    for (const auto &d : std::as_const(m_devices))
        if (d.id == id) {
            if (out)
                *out = d;
            return true;
        }
    return false;
}

// The function gets a reference into m_devices, so it must not replace the list, as setDevices or
// reload would. Keep it short, since other threads wait for the fleet meanwhile, and emit events
// after the return, as setOnline does.
bool Fleet::update(int id, const std::function<void(Device &)> &fn)
{
    ensureLoaded();
    std::lock_guard<std::recursive_mutex> lk(m_mutex);
    for (auto &d : m_devices)
        if (d.id == id) {
            fn(d);
            return true;
        }
    return false;
}

// Takes the lock itself and runs the test under it. The first match in list order wins, and 0
// means none.
int Fleet::findLocked(const std::function<bool(const Device &)> &pred) const
{
    ensureLoaded();
    std::lock_guard<std::recursive_mutex> lk(m_mutex);
    for (const auto &d : std::as_const(m_devices))
        if (pred(d))
            return d.id;
    return 0;
}

int Fleet::findByAddress(const QString &address, int port) const
{
    return findLocked([&](const Device &d) {
        // The test for an empty address is needed because a device may lack an address or an IPv6
        // address, and an empty search would match it.
        return !address.isEmpty() && (d.address == address || d.ipv6 == address) && d.port == port;
    });
}

int Fleet::findBySerial(const QString &serial) const
{
    return findLocked([&](const Device &d) { return !serial.isEmpty() && d.cloudSerial == serial; });
}

int Fleet::findByUuid(const QString &uuid) const
{
    return findLocked([&](const Device &d) { return !uuid.isEmpty() && d.uuid == uuid; });
}

int Fleet::findByMac(const QString &mac) const
{
    return findLocked([&](const Device &d) { return !mac.isEmpty() && d.mac.compare(mac, Qt::CaseInsensitive) == 0; });
}

// Checks the device first, then the user, and stops at the first reason to refuse. A session is
// counted and the login written to the device's log only when all checks have passed.
LoginResult Fleet::login(int deviceId, const QString &user, const QString &password)
{
    LoginResult r;
    r.deviceId = deviceId;
    // Waits before the lock is taken, so a slow device does not hold up the rest of the fleet.
    // This call also loads the fleet on first use, which the code below does not do itself.
    answerDelay(deviceId);
    std::lock_guard<std::recursive_mutex> lk(m_mutex);
    Device *d = nullptr;
    for (auto &x : m_devices)
        if (x.id == deviceId)
            d = &x;
    if (!d) {
        r.outcome = LoginOutcome::NoDevice;
        return r;
    }
    if (!d->faults.online || d->rebooting) {
        r.outcome = LoginOutcome::Offline;
        return r;
    }
    if (d->faults.refuseLogin) {
        r.outcome = LoginOutcome::Forced;
        r.code = d->faults.refuseLogin;
        return r;
    }
    if (d->blacklisted) {
        r.outcome = LoginOutcome::Blacklisted;
        return r;
    }
    User *u = d->findUser(user);
    if (!u) {
        r.outcome = LoginOutcome::UnknownUser;
        return r;
    }
    // Tested before the password, so the right password does not open a locked account.
    if (u->locked) {
        r.outcome = LoginOutcome::Locked;
        return r;
    }
    if (u->password != password) {
        // With a limit of 3, the third wrong password in a row sets the lock but is still answered
        // with WrongPassword; the fourth attempt gets Locked.
        if (d->maxFailures > 0 && ++u->failures >= d->maxFailures)
            u->locked = true;
        r.outcome = LoginOutcome::WrongPassword;
        return r;
    }
    // Comes after the password check, so only a valid user learns that the device is full. A
    // maxLogins of 0 refuses them all.
    if (m_sessions.value(deviceId) >= d->maxLogins) {
        r.outcome = LoginOutcome::TooManyLogins;
        return r;
    }
    u->failures = 0;
    m_sessions[deviceId] += 1;
    d->log.append({QDateTime::currentSecsSinceEpoch() + d->clockOffset, QStringLiteral("LogIn"), user,
                   QStringLiteral("%1,login").arg(user)});
    r.outcome = LoginOutcome::Ok;
    return r;
}

LoginResult Fleet::loginByAddress(const QString &address, int port, const QString &user, const QString &password)
{
    const int id = findByAddress(address, port);
    // The default result already says NoDevice with id 0. No latency is waited for, as there is no
    // device to take it from.
    if (!id)
        return LoginResult{};
    return login(id, user, password);
}

void Fleet::logout(int deviceId)
{
    std::lock_guard<std::recursive_mutex> lk(m_mutex);
    // Stops at zero, so a surplus logout cannot make room for more sessions than maxLogins allows.
    if (m_sessions.value(deviceId) > 0)
        m_sessions[deviceId] -= 1;
}

int Fleet::sessions(int deviceId) const
{
    std::lock_guard<std::recursive_mutex> lk(m_mutex);
    return m_sessions.value(deviceId);
}

// An unknown device, an operation without an entry and an entry of 0 all give 0, meaning that no
// error is forced.
int Fleet::forcedError(int deviceId, const QString &op) const
{
    Device d;
    if (!device(deviceId, &d))
        return 0;
    return d.faults.forcedErrors.value(op, 0);
}

bool Fleet::online(int deviceId) const
{
    Device d;
    return device(deviceId, &d) && d.faults.online && !d.rebooting;
}

void Fleet::answerDelay(int deviceId) const
{
    // Works on a copy, so the fleet's lock is free again before the sleep begins.
    Device d;
    if (device(deviceId, &d) && d.faults.latencyMs > 0)
        std::this_thread::sleep_for(scaled(d.faults.latencyMs));
}

// Listeners hear of a real change only: setting the same state twice emits one event, and an
// unknown id none. They run on the calling thread, after update has released its lock.
void Fleet::setOnline(int deviceId, bool on)
{
    bool changed = false;
    update(deviceId, [&](Device &d) {
        changed = d.faults.online != on;
        d.faults.online = on;
    });
    if (changed)
        emitEvent({on ? Event::Reconnected : Event::Disconnected, deviceId, 0, 0, 0});
}

// Starts only for a device that is online and not already rebooting, and otherwise returns false
// without an event. The test and the flag share one update, so two callers cannot both start a
// reboot.
bool Fleet::reboot(int deviceId, int downMs)
{
    bool ok = false;
    update(deviceId, [&](Device &d) {
        ok = d.faults.online && !d.rebooting;
        if (ok) {
            d.rebooting = true;
            d.log.append({QDateTime::currentSecsSinceEpoch() + d.clockOffset, QStringLiteral("Reboot"), QString(),
                          QStringLiteral("reboot")});
        }
    });
    if (!ok)
        return false;
    emitEvent({Event::Disconnected, deviceId, 0, 0, 0});
    // schedule does not scale its delay, so that is done here: 2000 ms at a time scale of 0.1
    // becomes 200 ms.
    schedule(int(scaled(downMs).count()), [this, deviceId] {
        update(deviceId, [](Device &d) { d.rebooting = false; });
        emitEvent({Event::Reconnected, deviceId, 0, 0, 0});
    });
    return true;
}

void Fleet::raiseAlarm(int deviceId, int event, int channel, int status)
{
    // The state is checked when the alarm is due, so a scripted alarm that falls into an outage is
    // dropped and not sent later.
    if (online(deviceId))
        emitEvent({Event::Alarm, deviceId, event, channel, status});
}

void Fleet::startAlarmScript(int deviceId)
{
    Device d;
    if (!device(deviceId, &d))
        return;
    for (const auto &s : d.alarmScript) {
        // The k-th alarm of a step is due k / perSecond seconds after the
        // first, counted from the start rather than from the previous one, so
        // a late timer does not lower the rate.
        const int count = s.perSecond > 0 ? qMax(1, s.count) : 1;
        for (int k = 0; k < count; ++k) {
            // Three alarms at 10 per second are due 0, 100 and 200 ms after the step begins. Only
            // afterMs follows the time scale; the spacing stays in real time.
            const int64_t offsetMs = s.perSecond > 0 ? int64_t(k) * 1000 / s.perSecond : 0;
            // The step is captured by value because the local device it belongs to is gone when
            // the timer fires.
            schedule(int(scaled(s.afterMs).count() + offsetMs),
                     [this, deviceId, s] { raiseAlarm(deviceId, s.event, s.channel, s.status); });
        }
    }
}

void Fleet::setTimeScale(double scale)
{
    std::lock_guard<std::recursive_mutex> lk(m_mutex);
    // A scale of zero or below counts as 1.
    m_timeScale = scale > 0 ? scale : 1.0;
}

double Fleet::timeScale() const
{
    std::lock_guard<std::recursive_mutex> lk(m_mutex);
    return m_timeScale;
}

// Parts of a millisecond are cut off: 15 ms at a scale of 0.1 gives 1 ms.
std::chrono::milliseconds Fleet::scaled(int ms) const
{
    return std::chrono::milliseconds(qint64(ms * timeScale()));
}

int Fleet::addListener(Listener l)
{
    std::lock_guard<std::mutex> lk(m_listenerMutex);
    const int token = m_nextListener++;
    m_listeners.emplace(token, std::move(l));
    return token;
}

void Fleet::removeListener(int token)
{
    std::lock_guard<std::mutex> lk(m_listenerMutex);
    m_listeners.erase(token);
}

// Calls the listeners from a copy, in the order of their tokens, with the mutex released. A
// listener may therefore add or remove listeners, which would otherwise lock the same mutex twice.
void Fleet::emitEvent(const Event &e)
{
    std::map<int, Listener> copy;
    {
        std::lock_guard<std::mutex> lk(m_listenerMutex);
        copy = m_listeners;
    }
    for (auto &kv : copy)
        kv.second(e);
}

// Queues the work by its due time and starts the timer thread if none is running. Scheduled work
// may call this again: m_timerRunning is still true then, so the thread does not try to join
// itself.
void Fleet::schedule(int delayMs, std::function<void()> fn)
{
    {
        std::lock_guard<std::mutex> lk(m_timerMutex);
        // A negative delay counts as due now. The map allows equal times, and such entries run in
        // the order in which they were added.
        m_timers.emplace(std::chrono::steady_clock::now() + std::chrono::milliseconds(qMax(0, delayMs)), std::move(fn));
        // The timer thread runs only while work is due, so an idle fleet
        // leaves no thread behind.
        if (!m_timerRunning && !m_stop) {
            if (m_timerThread.joinable())
                m_timerThread.join(); // it has already left its loop
            m_timerRunning = true;
            m_timerThread = std::thread([this] { timerLoop(); });
        }
    }
    m_timerCv.notify_all();
}

// Runs the entries in order of due time and ends when none are left.
void Fleet::timerLoop()
{
    std::unique_lock<std::mutex> lk(m_timerMutex);
    while (!m_stop && !m_timers.empty()) {
        const auto due = m_timers.begin()->first;
        if (std::chrono::steady_clock::now() < due) {
            // Goes back to the top after waking, because an entry added meanwhile may be due
            // earlier than the one waited for.
            m_timerCv.wait_until(lk, due);
            continue;
        }
        auto fn = std::move(m_timers.begin()->second);
        m_timers.erase(m_timers.begin());
        // The work runs without the mutex so that it can schedule more; it has already been moved
        // out of the map and erased.
        lk.unlock();
        fn();
        lk.lock();
    }
    // Cleared while the mutex is still held, so whoever sees false in schedule can join this
    // thread without blocking it.
    m_timerRunning = false;
}

} // namespace devsim
