#include "CameraContent.h"

#include "FixedText.h"
#include "Pardix.h"

namespace pardix {

namespace {

constexpr int CameraRecord = PARDIX_CMD_MODULE_FIRST + 45;
constexpr int CameraSize = 90872;
constexpr int PtzRecord = PARDIX_CMD_MODULE_FIRST + 44;
constexpr int PtzSize = 17172;
constexpr int Entries = 64;

int cameras(const devsim::Device &d)
{
    return qBound(0, d.analog + d.digital, Entries);
}

void put(uint8_t *p, size_t size, size_t offset, int value)
{
    RecordField::setInt32(p, size, offset, value);
}

// The image parameters as the cameras leave the factory: automatic exposure
// between 0.1 and 40 ms, automatic gain, colour by day. A camera of its own
// (an IPC) clears fog, alerts and adjusts its day/night switching; the
// shutter times come in the order the sensor lists them, shortest first.
QByteArray cameraRecord(const devsim::Device &d)
{
    QByteArray r(CameraSize, '\0');
    auto *p = reinterpret_cast<uint8_t *>(r.data());
    const bool ipc = d.kind == devsim::KindIpc;
    p[2] = ipc ? 1 : 0;
    p[4] = d.fisheye ? 1 : 0;
    p[5] = ipc ? 1 : 0;
    p[6] = ipc ? 1 : 0;
    const int times[] = {100, 1000, 2000, 4000, 10000, 20000, 40000};
    put(p, CameraSize, 22280, int(std::size(times)));
    for (size_t i = 0; i < std::size(times); ++i)
        put(p, CameraSize, 22284 + i * 4, times[i]);
    for (int ch = 0; ch < cameras(d); ++ch) {
        const size_t ex = 8 + size_t(ch) * 264;
        put(p, CameraSize, ex + 0, 50); // wide dynamic range level
        put(p, CameraSize, ex + 48, 3); // day/night adjustment
        const size_t e = 16904 + size_t(ch) * 84;
        put(p, CameraSize, e + 8, 50);     // AE reference
        put(p, CameraSize, e + 24, 100);   // shortest exposure, µs
        put(p, CameraSize, e + 28, 40000); // longest exposure, µs
        put(p, CameraSize, e + 32, 50);    // AGC level
        put(p, CameraSize, e + 36, 1);     // AGC on
        put(p, CameraSize, e + 60, 20);    // day/night threshold
        put(p, CameraSize, e + 64, 5);     // AE sensitivity
        put(p, CameraSize, e + 68, 2);
        put(p, CameraSize, e + 72, 3);
        put(p, CameraSize, 22456 + size_t(ch) * 12 + 4, 50); // clear fog level
    }
    return r;
}

// Every channel's PTZ line talks Pelco-D to address 1 at 9600 bit/s, 8N1;
// the RS485 line is off until a protocol is chosen.
QByteArray ptzRecord(const devsim::Device &d)
{
    QByteArray r(PtzSize, '\0');
    auto *p = reinterpret_cast<uint8_t *>(r.data());
    const QStringList ptz = {QStringLiteral("NONE"), QStringLiteral("PELCOD"), QStringLiteral("PELCOP")};
    const QStringList rs485 = {QStringLiteral("NONE"), QStringLiteral("PELCOD"), QStringLiteral("PELCOP"),
                               QStringLiteral("VISCA")};
    const auto names = [&](size_t countOffset, const QStringList &list) {
        put(p, PtzSize, countOffset, int(list.size()));
        for (int i = 0; i < list.size(); ++i)
            RecordField::setText(p, PtzSize, countOffset + 4 + size_t(i) * 32, 32, list[i]);
    };
    names(6924, ptz);
    names(13968, rs485);
    for (int ch = 0; ch < cameras(d); ++ch) {
        for (const size_t base : {size_t(3084), size_t(10128)}) {
            const size_t e = base + size_t(ch) * 60;
            RecordField::setText(p, PtzSize, e, 32, base == 3084 ? ptz[1] : rs485[0]);
            put(p, PtzSize, e + 32, 1);
            put(p, PtzSize, e + 44, 8);
            put(p, PtzSize, e + 48, 1);
            put(p, PtzSize, e + 52, 0);
            put(p, PtzSize, e + 56, 9600);
        }
    }
    return r;
}

bool readCamera(const devsim::Device &d, int command, int, int size, const QByteArray *stored, QByteArray *record)
{
    if (stored || d.kind == devsim::KindDecoder)
        return false;
    if (command == CameraRecord && size >= CameraSize) {
        *record = cameraRecord(d);
        return true;
    }
    if (command == PtzRecord && size >= PtzSize) {
        *record = ptzRecord(d);
        return true;
    }
    return false;
}

} // namespace

const ContentFamily kCameraContent = {readCamera, nullptr};

} // namespace pardix
