#include "ChannelStateContent.h"

#include "FixedText.h"
#include "Pardix.h"

namespace pardix {

namespace {

constexpr int StatesRecord = PARDIX_CMD_MODULE_FIRST + 70;
constexpr int Entries = 64;
constexpr int EntrySize = 214;
constexpr int StatesSize = Entries * EntrySize;

// A recorder's digital channels as it reports them until a test fleet says
// otherwise: every channel connected to a full-HD camera sending its sub
// resolution, but the last one, which has no camera configured.
bool readStates(const devsim::Device &d, int command, int, int size, const QByteArray *stored, QByteArray *record)
{
    if (command != StatesRecord || stored || d.kind != devsim::KindNvr || size < StatesSize)
        return false;
    QByteArray r(StatesSize, '\0');
    auto *p = reinterpret_cast<uint8_t *>(r.data());
    const int channels = qBound(0, d.digital, Entries);
    for (int i = 0; i < channels; ++i) {
        const size_t e = size_t(i) * EntrySize;
        const bool configured = i + 1 < channels || channels == 1;
        RecordField::setText(p, StatesSize, e, 64, QStringLiteral("D%1").arg(i + 1, 2, 10, QLatin1Char('0')));
        RecordField::setText(p, StatesSize, e + 64, 50,
                             configured ? QStringLiteral("1920x1080") : QStringLiteral("Unknown"));
        RecordField::setText(p, StatesSize, e + 114, 50,
                             configured ? QStringLiteral("704x576") : QStringLiteral("Unknown"));
        RecordField::setText(p, StatesSize, e + 164, 50,
                             configured ? QStringLiteral("Connected") : QStringLiteral("NoConfig"));
    }
    *record = r;
    return true;
}

} // namespace

const ContentFamily kChannelStateContent = {readStates, nullptr};

} // namespace pardix
