#include "CameraContent.h"

#include "FixedText.h"
#include "Pardix.h"

namespace pardix {

namespace {

constexpr int CameraRecord = PARDIX_CMD_MODULE_FIRST + 45;
constexpr int CameraSize = 90872;
constexpr int PtzRecord = PARDIX_CMD_MODULE_FIRST + 44;
constexpr int PtzSize = 17172;
constexpr int OverlayRecord = PARDIX_CMD_MODULE_FIRST + 42;
constexpr int OverlaySize = 1376640;
constexpr int ModeRecord = PARDIX_CMD_MODULE_FIRST + 71;
constexpr int ModeSize = 4696;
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

// The overlay of every channel: its title near the bottom right and the
// time at the top left, both shown, no mask; the names "CAM n"; the device's
// overlay resolutions.
QByteArray overlayRecord(const devsim::Device &d)
{
    QByteArray r(OverlaySize, '\0');
    auto *p = reinterpret_cast<uint8_t *>(r.data());
    // A recorder of network cameras overlays on its cameras: every control of
    // the page applies to its digital channels, each of which hides a
    // corner of its picture behind a mask.
    const bool nvr = d.kind == devsim::KindNvr;
    p[6] = nvr ? 1 : 0;
    put(p, OverlaySize, 8, qBound(0, d.analog, Entries));
    put(p, OverlaySize, 12, qBound(0, d.digital, Entries));
    for (int ch = 0; ch < cameras(d); ++ch) {
        const size_t o = 16 + size_t(ch) * 360;
        const QString name = QStringLiteral("CAM %1").arg(ch + 1);
        put(p, OverlaySize, o + 224 + 8, 5600);
        put(p, OverlaySize, o + 224 + 12, 7200);
        p[o + 224 + 25] = 1;
        put(p, OverlaySize, o + 252 + 8, 200);
        put(p, OverlaySize, o + 252 + 12, 200);
        p[o + 252 + 25] = 1;
        RecordField::setText(p, OverlaySize, o + 280, 80, name);
        RecordField::setText(p, OverlaySize, 23056 + size_t(ch) * 64, 64, name);
        if (nvr) {
            put(p, OverlaySize, o + 8, 6000);
            put(p, OverlaySize, o + 12, 800);
            put(p, OverlaySize, o + 16, 7800);
            put(p, OverlaySize, o + 20, 2400);
            p[o + 25] = 1;
        }
    }
    put(p, OverlaySize, 27152, 200);
    p[27159] = 1;
    const QStringList resolutions = {QStringLiteral("704*576"), QStringLiteral("1280*720"),
                                     QStringLiteral("1920*1080")};
    put(p, OverlaySize, 27168, int(resolutions.size()));
    for (int i = 0; i < resolutions.size(); ++i)
        RecordField::setText(p, OverlaySize, 27172 + size_t(i) * 10, 10, resolutions[i]);
    put(p, OverlaySize, 27496, 1920);
    put(p, OverlaySize, 27492, 1080);
    return r;
}

// A hybrid recorder's modes: four analog channels at 1080P with two
// digital ones, two at the middle AHD resolution with four digital, or eight
// digital 4M channels; the first is chosen. Custom assignments of 4, 6 or 8
// channels with at most 4 analog ones, the stored one 4 analog then 4
// digital.
QByteArray modeRecord()
{
    QByteArray r(ModeSize, '\0');
    auto *p = reinterpret_cast<uint8_t *>(r.data());
    p[0] = 1;
    put(p, ModeSize, 132, 3);
    const struct
    {
        int byte, count;
        int byte2, count2;
        int playMax, playDefault;
    } modes[] = {{35, 4, 3, 2, 4, 4}, {34, 2, 3, 4, 4, 2}, {13, 8, 13, 8, 4, 4}};
    for (int m = 0; m < 3; ++m) {
        uint8_t *e = p + 136 + m * 64;
        if (m < 2)
            e[modes[m].byte] = uint8_t(modes[m].count);
        e[modes[m].byte2] = uint8_t(modes[m].count2);
        e[6] = uint8_t(modes[m].playMax);
        e[38] = uint8_t(modes[m].playDefault);
    }
    put(p, ModeSize, 2184, 0);
    put(p, ModeSize, 2192, 8);
    for (int k = 1; k <= 8; ++k)
        p[2195 + k] = k <= 4 ? 1 : 0;
    put(p, ModeSize, 2260, 2);
    for (int m = 0; m < 3; ++m) {
        const size_t c = 2264 + size_t(m) * 76;
        for (int allowed : {4, 6, 8})
            p[c + size_t(allowed) - 1] = 1;
        put(p, ModeSize, c + 64, 8);
        put(p, ModeSize, c + 68, m == 2 ? 0 : 4);
        put(p, ModeSize, c + 72, 8);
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
    if (command == ModeRecord && size >= ModeSize && d.kind == devsim::KindDvr) {
        *record = modeRecord();
        return true;
    }
    if (command == OverlayRecord && size >= OverlaySize) {
        *record = overlayRecord(d);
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
