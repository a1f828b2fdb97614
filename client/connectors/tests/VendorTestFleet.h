/*
 * Builds a fixed set of simulated devices of three vendors, most of them on loopback addresses,
 * and gives tests short ways to log in to them and to wait for stream data. installFleet hands the
 * devices to the shared devsim fleet and sets the host name resolver, so it has to run before
 * deviceId can find one of them. The address constants tie the parts together: the fleet is built
 * from them and tests look devices up by them. Capture joins two threads, a callback that appends
 * chunks under a mutex and a test that waits for a number of them.
 */
#pragma once

// The simulated devices of the other vendors' connector tests, and what the
// tests share to watch streams that arrive on SDK threads.
#include "DevSimFleet.h"
#include "FixedText.h"
#include "connectors/CKorvelConnect.h"
#include "connectors/ISocketInterFace.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <vector>

namespace vendortest {

inline devsim::Device simDevice(const char *name, int vendor, int kind, const char *address, int port, int analog,
                                int digital)
{
    devsim::Device d;
    d.name = name;
    d.hostName = name;
    d.vendor = vendor;
    d.kind = kind;
    d.address = address;
    d.port = port;
    d.analog = analog;
    d.digital = digital;
    d.alarmIn = 3;
    d.alarmOut = 1;
    // The first account matches the default user and password of deviceInfo.
    d.users = {{"admin", "pw", false, 0}, {"old", "x", true, 0}};
    const QString last = QString(address).section('.', 3, 3);
    d.serial = "SN" + last;
    d.uuid = "urn:uuid:5a1e0000-0000-4000-8000-0000000000" + last;
    d.mac = "00:12:41:00:01:" + last;
    d.deviceText = QString("%1 text").arg(name);
    return d;
}

// Vendor ids of the connectors.
constexpr int Onvif = 1, Hik = 2, Dahua = 3;

struct Addr
{
    const char *address;
    int port;
};
// The first device of each vendor (1-channel ONVIF camera, 4-channel Hik
// NVR, 4-channel Dahua DVR).
constexpr Addr OnvifCam{"127.0.0.90", 80};
constexpr Addr OnvifNvr{"127.0.0.91", 80};
constexpr Addr HikNvr{"127.0.0.92", 8000};
constexpr Addr HikIpc{"127.0.0.93", 8000};
constexpr Addr DahuaDvr{"127.0.0.94", 37777};
constexpr Addr DahuaIpc{"127.0.0.95", 37777};
constexpr Addr OffOnvif{"127.0.0.96", 80};
constexpr Addr OffHik{"127.0.0.97", 8000};

inline Addr firstOf(int vendor)
{
    // An id other than Onvif and Hik also ends at DahuaDvr.
    return vendor == Onvif ? OnvifCam : vendor == Hik ? HikNvr : DahuaDvr;
}

inline void installFleet()
{
    using namespace devsim;
    auto onvifCam = simDevice("Cam", 1, KindIpc, OnvifCam.address, OnvifCam.port, 1, 0);
    auto onvifNvr = simDevice("OnvifNvr", 1, KindNvr, OnvifNvr.address, OnvifNvr.port, 4, 8);
    onvifNvr.serial.clear(); // found by a search under the id derived from its MAC
    auto onvifNamed = simDevice("Named", 1, KindIpc, "cam.test", 80, 1, 0);
    auto hikNvr = simDevice("HikNvr", 2, KindNvr, HikNvr.address, HikNvr.port, 0, 4);
    auto hikIpc = simDevice("HikIpc", 2, KindIpc, HikIpc.address, HikIpc.port, 1, 0);
    auto dahuaDvr = simDevice("DahuaDvr", 3, KindDvr, DahuaDvr.address, DahuaDvr.port, 4, 0);
    auto dahuaIpc = simDevice("DahuaIpc", 3, KindIpc, DahuaIpc.address, DahuaIpc.port, 1, 0);
    auto dahuaShort = simDevice("DahuaV6", 3, KindIpc, "::1", 37777, 1, 0); // an answer too short to be an IPv4 text
    auto offOnvif = simDevice("OffCam", 1, KindIpc, OffOnvif.address, OffOnvif.port, 1, 0);
    offOnvif.faults.online = false;
    auto offHik = simDevice("OffHik", 2, KindIpc, OffHik.address, OffHik.port, 1, 0);
    offHik.faults.online = false;
    Fleet::instance().setDevices(
        {onvifCam, onvifNvr, onvifNamed, hikNvr, hikIpc, dahuaDvr, dahuaIpc, dahuaShort, offOnvif, offHik});
    Fleet::instance().setTimeScale(0.05);
    CKorvelConnect::SetResolver([](const QString &name) {
        if (CKorvelConnect::IsDottedIPv4(name))
            return name;
        return name == "dvr.test" ? QString(DahuaDvr.address) : QString();
    });
}

inline int deviceId(const Addr &a)
{
    return devsim::Fleet::instance().findByAddress(a.address, a.port);
}

inline Halvo_DeviceInfo deviceInfo(const char *address, int port, const char *user = "admin",
                                   const char *password = "pw", int loginType = 0)
{
    Halvo_DeviceInfo d;
    // Fields not set below, such as AnalogChan, start as zero.
    std::memset(&d, 0, sizeof d);
    d.LoginType = loginType;
    FixedText::write(d.Address, address);
    d.Port = port;
    FixedText::write(d.UserName, user);
    FixedText::write(d.Password, password);
    return d;
}

// The connector gets a pointer to the local struct, so what it may write there is gone on return
// and the caller sees just the result.
inline int login(ISocketInterFace *c, const Addr &a)
{
    Halvo_DeviceInfo d = deviceInfo(a.address, a.port);
    d.AnalogChan = 1;
    return c->ConnectDevice(d, &d);
}

// What a data callback received, for a waiting test thread.
struct Capture
{
    struct Chunk
    {
        int handle;
        int type;
        QByteArray data;
    };
    std::mutex m;
    std::condition_variable cv;
    std::vector<Chunk> chunks;

    // The Capture travels through user and must outlive the stream. The bytes are copied, so
    // chunks stay valid after the callback returns.
    static void onData(int32_t handle, int32_t type, const uint8_t *buffer, int32_t length, void *user)
    {
        auto *c = static_cast<Capture *>(user);
        {
            std::lock_guard<std::mutex> lk(c->m);
            c->chunks.push_back({handle, type, QByteArray(reinterpret_cast<const char *>(buffer), length)});
        }
        c->cv.notify_all();
    }
    // n is a total, not a number of further chunks: after three, waiting for one more takes
    // waitCount(4). Chunks that came before the call count as well, and a timeout gives false.
    bool waitCount(size_t n, std::chrono::milliseconds t = std::chrono::milliseconds(5000))
    {
        std::unique_lock<std::mutex> lk(m);
        return cv.wait_for(lk, t, [&] { return chunks.size() >= n; });
    }
    size_t count()
    {
        std::lock_guard<std::mutex> lk(m);
        return chunks.size();
    }
    // Returns a copy and removes nothing, so a second call repeats the earlier chunks.
    std::vector<Chunk> take()
    {
        std::lock_guard<std::mutex> lk(m);
        return chunks;
    }
};

// True when the bytes hold an H.264 IDR picture or parameter set.
inline bool hasKeyUnit(const QByteArray &b)
{
    // A four-byte start code is matched from its second zero. Fewer than four bytes give false.
    for (qsizetype i = 0; i + 3 < b.size(); ++i)
        if (b[i] == 0 && b[i + 1] == 0 && b[i + 2] == 1) {
            // The low five bits are the unit type: 0x65 gives 5, an IDR slice, and 0x67 gives 7, a
            // sequence parameter set.
            const int t = b[i + 3] & 0x1F;
            if (t == 5 || t == 7)
                return true;
        }
    return false;
}

} // namespace vendortest
