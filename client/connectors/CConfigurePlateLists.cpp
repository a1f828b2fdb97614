// The black and white lists of a licence-plate camera: an import sends the
// checked entries of a file on the client machine to the camera, an export
// writes the camera's list into a file, a seek fills the caller's block with
// the entries that match its key.
#include "CConfigureMdl.h"

#include "FixedText.h"
#include "ISocketInterFace.h"
#include "PlateListFile.h"
#include "media/LiveDevices.h"

#include <QFile>
#include <QSaveFile>

#include <cstring>

namespace {

constexpr int kListCommand = 3120; // + list: 0 white, 1 black
constexpr int kOperationsPerList = 6;
enum Operation
{
    Seek = 3,
    Import = 4,
    Export = 5
};

} // namespace

int CConfigureMdl::PlateListOperation(const TaskRecord &t, const Halvo_DeviceInfo &device)
{
    const int op = t.Param4;
    if (op < 0 || op >= 2 * kOperationsPerList)
        return -1;
    const int list = op / kOperationsPerList;
    ISocketInterFace *socket = Connector(device.Vendor);
    if (!socket || device.LoginHandle <= 0)
        return -1;
    const int command = kListCommand + list;
    const QString path = FixedText::read(t.Payload, sizeof t.Payload - 4);
    const auto readList = [&](QList<PlateListFile::Entry> *entries) {
        QByteArray block(int(PlateListFile::BlockSize), '\0');
        int got = 0;
        if (socket->GetDevConfig(device.LoginHandle, device.ID, command, -1, block.data(), int(block.size()), &got,
                                 false) <= 0)
            return false;
        *entries = PlateListFile::fromBlock(block.constData(), size_t(std::max(got, 0)));
        return true;
    };
    switch (op % kOperationsPerList) {
    case Import: {
        QFile file(path);
        if (path.isEmpty() || !file.open(QIODevice::ReadOnly) || file.size() > PlateListFile::MaxFileBytes)
            return -1;
        const PlateListFile::Parsed parsed = PlateListFile::parse(file.read(PlateListFile::MaxFileBytes), list);
        const QByteArray block = PlateListFile::toBlock(parsed.entries);
        return socket->SetDevConfig(device.LoginHandle, device.ID, command, -1, block.constData(), int(block.size()),
                                    false) > 0
                   ? 1
                   : -1;
    }
    case Export: {
        QList<PlateListFile::Entry> entries;
        if (path.isEmpty() || !readList(&entries))
            return -1;
        // Written whole or not at all: a failed export leaves no half file.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return -1;
        file.write(PlateListFile::write(entries, list));
        return file.commit() ? 1 : -1;
    }
    case Seek: {
        // The caller's block holds the key and receives what was found.
        QList<PlateListFile::Entry> entries;
        if (!t.Object || size_t(std::max(t.Param3, 0)) < PlateListFile::BlockSize || !readList(&entries))
            return -1;
        auto *block = reinterpret_cast<char *>(t.Object);
        const QByteArray found = PlateListFile::toBlock(PlateListFile::seek(entries, block, PlateListFile::BlockSize));
        std::memcpy(block, found.constData(), size_t(found.size()));
        return 1;
    }
    default:
        // Single entries are not added, deleted or updated by this client.
        return -1;
    }
}
