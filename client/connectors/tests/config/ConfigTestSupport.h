/*
 * Shared ground for the configuration tests: a caller's buffer that shows writes outside its
 * bounds, repeatable random contents, and a fixture that runs the library over simulated devices.
 * A test calls Start with its fleet first, then AddLoggedIn for each device, and after that Read
 * or Write. Those two make the client call and then wait for the matching event in `events`, which
 * the registered callback fills. A fixture that registers another callback must pass the events on
 * if it still needs these waits.
 */
#pragma once

#include "../devctrl/DevCtrlTestSupport.h"

#include "Pardix.h"
#include "Tressa.h"

#include <QByteArray>

#include <random>

namespace configtest {

using devctrltest::EventLog;
using namespace std::chrono_literals;

// A caller's buffer between two guard zones that nothing may touch.
class GuardedBuffer
{
public:
    static constexpr size_t kGuard = 64;
    static constexpr uint8_t kGuardByte = 0xA5;
    // One allocation holds guard, buffer and guard: a size of 16 takes 144 bytes, with the
    // caller's part at offsets 64 to 79. The fill differs from the guard byte, so bytes left
    // unwritten inside the buffer can be told from the guards.
    explicit GuardedBuffer(size_t size, uint8_t fill = 0x3C) : m_size(size), m_bytes(new uint8_t[size + 2 * kGuard])
    {
        std::memset(m_bytes.get(), kGuardByte, kGuard);
        std::memset(m_bytes.get() + kGuard, fill, size);
        std::memset(m_bytes.get() + kGuard + size, kGuardByte, kGuard);
    }
    uint8_t *data() { return m_bytes.get() + kGuard; }
    size_t size() const { return m_size; }
    QByteArray bytes() const { return QByteArray(reinterpret_cast<const char *>(m_bytes.get() + kGuard), int(m_size)); }
    bool GuardsIntact() const
    {
        for (size_t i = 0; i < kGuard; ++i)
            if (m_bytes[i] != kGuardByte || m_bytes[kGuard + m_size + i] != kGuardByte)
                return false;
        return true;
    }

private:
    size_t m_size;
    std::unique_ptr<uint8_t[]> m_bytes;
};

inline QByteArray RandomBytes(size_t size, uint32_t seed)
{
    std::mt19937 gen(seed);
    QByteArray b(int(size), '\0');
    for (int i = 0; i < b.size(); ++i)
        b[i] = char(gen());
    return b;
}

// The library over a fleet of the maker's devices, with every client event
// kept.
class ConfigFixture : public logintest::LibraryFixture
{
protected:
    void Start(const QList<devsim::Device> &fleet)
    {
        StartLibrary(fleet);
        CMessageCenter::Instance()->SetClientCallback(&EventLog::Callback, &events);
    }
    int AddLoggedIn(const QString &address, int vendor = HalvoVendor_Korvel, int port = 34567)
    {
        // The serial is static, so two logins to one address still get different names within a
        // test run.
        static int serial = 0;
        const QByteArray name = address.toLatin1() + " #" + QByteArray::number(++serial);
        const int id = Halvo_Client_AddDeviceByIP(address.toLatin1().constData(), port, "admin", "pw", vendor,
                                                  name.constData(), 0, 0, HalvoDevice_IPC, 0);
        EXPECT_GT(id, 0) << address.toStdString();
        EXPECT_TRUE(WaitStatus(id, CLoginDeviceMdl::StatusLoggedIn)) << address.toStdString();
        return id;
    }
    static int Sim(const QString &address, int port = 34567)
    {
        return devsim::Fleet::instance().findByAddress(address, port);
    }
    static devsim::Device SimRecord(int simId)
    {
        devsim::Device d;
        devsim::Fleet::instance().device(simId, &d);
        return d;
    }
    // A read by type and its event (4,0); false when none came.
    bool Read(int device, int channel, int type, void *buffer, int length, int extra, EventLog::Event &answer)
    {
        // A return of 1 only means that the request was taken; the outcome comes in the event.
        // When false is returned, `answer` keeps its old content.
        if (Halvo_Client_GetDeviceConfig(device, channel, type, buffer, length, extra) != 1)
            return false;
        return NextConfigEvent(0, device, channel, type, answer);
    }
    bool Write(int device, int channel, int type, const void *buffer, int length, EventLog::Event &answer)
    {
        if (Halvo_Client_SetDeviceConfig(device, channel, type, buffer, length) != 1)
            return false;
        return NextConfigEvent(1, device, channel, type, answer);
    }
    bool NextConfigEvent(int code, int device, int channel, int type, EventLog::Event &answer,
                         std::chrono::milliseconds timeout = 20s)
    {
        EventLog::Event e{};
        // Events of the same device for another channel or type are passed over, and each further
        // wait gets the full timeout again.
        while (events.Next(4, code, device, e, timeout))
            if (e.a2 == channel && e.a3 == type) {
                answer = e;
                return true;
            }
        return false;
    }

    EventLog events;
};

} // namespace configtest
