/*
 * Answers the scripted library's calls from in-memory maps and keeps a log of what was asked.
 * Reads, the Wi-Fi search included, pass through take(), which logs them and either answers at
 * once or parks them until answer() picks one; send() then fills the caller's buffer and raises
 * the event. Writes are logged and answered with an event of their own but do not alter the stored
 * records, so a later read still returns what setRecord() put there.
 */
#include "FakeConfigHost.h"

#include "FixedText.h"

#include <algorithm>
#include <cstring>

namespace confharness {

// The handlers capture this, so the host must stay alive for as long as the script may call them.
FakeConfigHost::FakeConfigHost(facadetest::ScriptedHalvo &script) : m_script(script)
{
    m_script.handlers.GetDeviceInfo = [this](int id, Halvo_DeviceInfo *out) {
        if (!out || !m_devices.contains(id))
            return -2;
        *out = m_devices[id];
        return 1;
    };
    m_script.handlers.GetDeviceConfig = [this](int d, int ch, int type, void *buffer, int length, int extra) {
        return take(Read{d, ch, type, static_cast<char *>(buffer), length, extra});
    };
    m_script.handlers.SetDeviceConfig = [this](int d, int ch, int type, const void *buffer, int length) {
        // The bytes are copied because the buffer belongs to the caller. A negative length is
        // raised to 0, since QByteArray would otherwise measure the data as a null-terminated
        // string.
        m_writes.append(Write{d, ch, type, QByteArray(static_cast<const char *>(buffer), std::max(length, 0))});
        if (answerWrites)
            answerWrite(d, ch, type, saveResult);
        // The call itself reports success even when saveResult is a failure; that result travels
        // only in the answer event.
        return 1;
    };
    // The Wi-Fi search answers as a read of type 22 into the facade's buffer.
    m_script.handlers.SearchWifiDevices = [this](int d, int ch, void *buffer, int length) {
        return take(Read{d, ch, 22, static_cast<char *>(buffer), length, -1});
    };
    m_script.handlers.RebootDevice = [this](int d) {
        m_reboots.append(d);
        return 1;
    };
}

Halvo_DeviceInfo &FakeConfigHost::addDevice(int id, int deviceType, int analog, int digital, int alarmIn, int alarmOut)
{
    Halvo_DeviceInfo d{};
    d.ID = id;
    FixedText::write(d.Name, QStringLiteral("device %1").arg(id));
    FixedText::write(d.Address, QStringLiteral("127.0.0.%1").arg(id));
    d.DeviceType = deviceType;
    d.AnalogChan = analog;
    d.DigitalChan = digital;
    d.AlarmInputChan = alarmIn;
    d.AlarmChan = alarmOut;
    d.LoginHandle = 100 + id;
    m_devices[id] = d;
    // The reference is to the stored entry, so a change made through it shows in the next
    // GetDeviceInfo.
    return m_devices[id];
}

Halvo_DeviceInfo *FakeConfigHost::device(int id)
{
    // The contains() test comes first because operator[] would add a default device for an unknown
    // id.
    return m_devices.contains(id) ? &m_devices[id] : nullptr;
}

void FakeConfigHost::removeDevice(int id)
{
    m_devices.remove(id);
}

void FakeConfigHost::setRecord(int device, int channel, int type, const QByteArray &record)
{
    m_records[{device, channel, type}] = record;
}

QByteArray FakeConfigHost::record(int device, int channel, int type) const
{
    return m_records.value({device, channel, type});
}

void FakeConfigHost::forget()
{
    m_reads.clear();
    m_pending.clear();
    m_writes.clear();
    // Emptied, not cleared: Qt 6.4 compares two empty lists of int with
    // memcmp and hands it the null buffer of a list that never held one,
    // which UBSan stops on when a test compares this one with {}.
    m_reboots = QList<int>();
}

void FakeConfigHost::answer(int index, const Reply &reply)
{
    if (index < 0 || index >= m_pending.size())
        return;
    // Taking the entry out moves later ones down: with three reads pending, answer(0) makes the
    // former index 1 the new index 0.
    const Read read = m_pending.takeAt(index);
    send(read, reply);
}

void FakeConfigHost::answerAll(const Reply &reply)
{
    while (!m_pending.isEmpty())
        answer(0, reply);
}

int FakeConfigHost::take(const Read &read)
{
    m_reads.append(read);
    if (late)
        m_pending.append(read);
    else
        send(read, Reply{readResult});
    return 1;
}

void FakeConfigHost::send(const Read &read, const Reply &reply)
{
    // Tells a record set to empty from one never set: the first reads as zeros without consulting
    // unsetRecord.
    const bool set = m_records.contains({read.device, read.channel, read.type});
    const QByteArray stored = set || !unsetRecord ? record(read.device, read.channel, read.type) : unsetRecord(read);
    if (read.buffer && read.length > 0) {
        // The clearing covers what a short record leaves: 100 stored bytes for a request of 3308
        // are followed by 3208 zeros. The buffer is filled whatever result the reply carries.
        std::memset(read.buffer, 0, size_t(read.length));
        std::memcpy(read.buffer, stored.constData(), size_t(std::min<qsizetype>(stored.size(), read.length)));
    }
    // A device search reports its protocol kind in the length's place, as
    // the library does.
    const int asked = read.type == 65 ? read.extra : read.length;
    const int length = reply.length >= 0 ? reply.length : asked;
    // INT_MIN marks an unset field here because -1 is a usable channel, the one for the device's
    // own row.
    const int device = reply.device != INT_MIN ? reply.device : read.device;
    const int channel = reply.channel != INT_MIN ? reply.channel : read.channel;
    const int type = reply.type != INT_MIN ? reply.type : read.type;
    // The second argument is 0 for a read's answer and 1 for a write's. The event carries the
    // request's own buffer even when the reply names another device, channel or type.
    m_script.raiseFromWorker(4, 0, device, channel, type, reinterpret_cast<intptr_t>(read.buffer), length,
                             reply.result);
}

void FakeConfigHost::answerWrite(int device, int channel, int type, int result)
{
    m_script.raiseFromWorker(4, 1, device, channel, type, intptr_t(result));
}

} // namespace confharness
