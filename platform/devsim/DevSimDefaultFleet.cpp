#include "DevSimFleet.h"

#include <QDateTime>

namespace devsim {
namespace {

// What the maker's devices offer besides motion, status and volume, by kind
// (bytes of the ability block): snapshots (2), the detections (13 to 15),
// alarm inputs (17), intelligent analysis (23, 29), intelligent alarms (31,
// 175), PTZ (99), the serial port (100), the digital channels' encoding and
// camera parameters (144, 155), snapshot schedules (173) and plate
// detection (192); a recorder keeps security questions (174) with a reset
// contact (197).
QMap<int, int> abilityOf(int kind)
{
    QList<int> bytes;
    switch (kind) {
    case KindDvr:
        bytes = {2, 13, 14, 15, 17, 99, 100, 192};
        break;
    case KindNvr:
        bytes = {2, 13, 14, 15, 17, 23, 31, 144, 155, 173, 174, 197};
        break;
    case KindIpc:
        bytes = {2, 13, 14, 15, 17, 29, 99, 100, 175, 192};
        break;
    default:
        bytes = {17};
        break;
    }
    // The services of the network tabs: DDNS, e-mail, NTP, PPPoE, mobile
    // monitor, UPnP, FTP, RTSP and the e-mail's TSL mode; a camera also has
    // 3G, Wi-Fi, VPN and IPv6.
    if (kind != KindDecoder)
        bytes << 43 << 44 << 46 << 47 << 51 << 52 << 53 << 60 << 96;
    if (kind == KindIpc)
        bytes << 50 << 54 << 67 << 86;
    // A camera registers with platforms too: ARSP, DAS, the local SDK
    // platform, God Eye, the cloud service, SPVMN with its SIP address and
    // the domain server.
    if (kind == KindIpc)
        bytes << 49 << 63 << 64 << 65 << 66 << 69 << 73 << 89;
    // The IP filter, alarm centre, alarm phone and MMS, network keyboard,
    // PMS and serial transmission.
    if (kind != KindDecoder)
        bytes << 41 << 55 << 61 << 62 << 68 << 70 << 151;
    QMap<int, int> out;
    for (int b : bytes)
        out.insert(b, 1);
    return out;
}

Device make(const char *name, int vendor, int kind, const char *address, int port, int analog, int digital)
{
    Device d;
    d.name = QString::fromLatin1(name);
    d.vendor = vendor;
    d.kind = kind;
    d.address = QString::fromLatin1(address);
    d.port = port;
    d.analog = analog;
    d.digital = digital;
    d.alarmIn = kind == KindIpc ? 1 : 4;
    d.alarmOut = 1;
    d.hostName = d.name;
    if (vendor == 0 || vendor == 8 || vendor == 9 || vendor == 10)
        d.abilityBytes = abilityOf(kind);
    // Motion, masking and video loss are set on the Video Detect page: the
    // smart-alert detection (byte 34), which takes that page's place and has
    // none in the client, stays off.
    d.motionAbility = false;
    // Factory state: the factory accounts, plus an operator account.
    d.users = Device::factoryUsers();
    d.users.append({QStringLiteral("user"), QStringLiteral("user1234"), false, 0});
    const int last = QString::fromLatin1(address).section(QLatin1Char('.'), 3, 3).toInt();
    d.mac = QStringLiteral("00:12:41:00:00:%1").arg(last, 2, 16, QLatin1Char('0'));
    d.cloudSerial = QStringLiteral("%1").arg(quint64(0x9f3a000000ULL) + quint64(last), 16, 16, QLatin1Char('0'));
    // One serial number, as the maker's devices have: the search announces
    // the cloud serial that a login reports, so the client finds a device's
    // search entry by the serial its record holds.
    d.serial = d.cloudSerial;
    d.uuid = QStringLiteral("%1-0000-4000-8000-%2")
                 .arg(0x4b56000 + last, 8, 16, QLatin1Char('0'))
                 .arg(last, 12, 10, QLatin1Char('0'));
    d.deviceText = QStringLiteral("%1 %2").arg(d.name, d.firmware);
    d.disks = {{2 * 1024 * 1024, 512 * 1024, 0}};
    if (kind == KindIpc)
        d.disks = {{64 * 1024, 30 * 1024, 0}};
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    d.log = {{now - 86400, QStringLiteral("ShutDown"), QString(), QStringLiteral("shutdown")},
             {now - 86390, QStringLiteral("Reboot"), QString(), QStringLiteral("power on")},
             {now - 7200, QStringLiteral("SaveConfig"), QStringLiteral("admin"), QStringLiteral("admin,Encode")},
             {now - 3600, QStringLiteral("EventStart"), QString(), QStringLiteral("MotionDetect,1")},
             {now - 3590, QStringLiteral("EventStop"), QString(), QStringLiteral("MotionDetect,1")}};
    return d;
}

} // namespace

QList<Device> Fleet::defaultFleet()
{
    QList<Device> f;
    f << make("Demo NVR", 0, KindNvr, "127.0.0.11", 34567, 0, 8);
    Device dvr = make("Demo DVR", 0, KindDvr, "127.0.0.12", 34567, 4, 0);
    dvr.ballast = true;
    f << dvr;
    Device hevc = make("Demo IPC H.265", 0, KindIpc, "127.0.0.13", 34567, 1, 0);
    hevc.mainH265 = true;
    hevc.subH265 = true;
    // A dome: tracking of targets between presets.
    hevc.abilityBytes.insert(180, 1);
    f << hevc;
    Device fish = make("Demo Fisheye", 0, KindIpc, "127.0.0.14", 34567, 1, 0);
    fish.fisheye = true;
    f << fish;
    f << make("Demo Decoder", 0, KindDecoder, "127.0.0.15", 34567, 0, 16);
    Device plate = make("Demo LPR Camera", 0, KindIpc, "127.0.0.31", 34567, 1, 0);
    plate.plateCamera = true;
    f << plate;
    Device tamrel = make("Tamrel", 8, KindIpc, "127.0.0.16", 34567, 1, 0);
    tamrel.hostName = QStringLiteral("Tamrel");
    f << tamrel;
    f << make("Demo IPC (9)", 9, KindIpc, "127.0.0.17", 25001, 1, 0);
    f << make("Demo NVR (10)", 10, KindNvr, "127.0.0.18", 34567, 0, 4);
    // Devices of the other makers, served by their own SDK stand-ins.
    f << make("ONVIF Camera", 1, KindIpc, "127.0.0.21", 80, 1, 0);
    f << make("Hik NVR", 2, KindNvr, "127.0.0.22", 8000, 0, 4);
    f << make("Dahua DVR", 3, KindDvr, "127.0.0.23", 37777, 4, 0);
    // Movement on the NVR's first channel shortly after a client subscribes.
    f[0].alarmScript = {{3000, 4, 0, 1}, {8000, 4, 0, 0}};
    return f;
}

} // namespace devsim
