/*
 * Copies the video units of a record file into an AVI; pictures are decoded only to learn their
 * size. convertToAvi opens the source, probes the size, creates the target and feeds the units
 * through writeUnitToAvi, then finishes the file, or deletes it after a failure.
 */
#include "AviConverter.h"

#include "AviUnits.h"
#include "CAviWriter.h"
#include "FileSource.h"
#include "VideoDecoder.h"

#include <QFile>

namespace torvin::player {

namespace {

// The picture size comes from decoding the first frames; AVI needs it up front.
bool probeSize(const FileSource &file, int &width, int &height)
{
    VideoDecoder decoder;
    for (int i = 0; i < file.videoCount() && i < 50; ++i) {
        const MediaUnit unit = file.unit(file.videoEntry(i));
        if (decoder.decode(unit.payload, unit.codec)) {
            width = decoder.width();
            height = decoder.height();
            return true;
        }
    }
    return false;
}

} // namespace

bool convertToAvi(const QString &source, const QString &target, const std::function<void(int, int)> &progress)
{
    FileSource file;
    if (!file.open(source))
        return false;
    int width = 0, height = 0;
    if (!probeSize(file, width, height))
        return false;
    CAviWriter *avi = AviCreate(QFile::encodeName(target).constData());
    if (!avi)
        return false;
    const int total = file.videoCount();
    bool ok = true;
    for (int i = 0; ok && i < total; ++i) {
        const MediaUnit unit = file.unit(file.videoEntry(i));
        // Frames before the first key frame cannot be shown and are left out.
        const int r = writeUnitToAvi(avi, unit, width, height, file.frameRate());
        // Rejection is tolerated while no picture has been written; later it ends the conversion.
        ok = r == AviOk || (r == AviRejected && AviVideoFrames(avi) == 0);
        // The last unit is left out here, so done == total is reported once, after the file is
        // finished.
        if (progress && ok && i + 1 < total && (i % 25) == 0)
            progress(i + 1, total);
    }
    // AviFinish stands first in the condition because it must run even after a failure: it frees
    // the writer.
    ok = AviFinish(avi) == AviOk && ok;
    if (!ok) {
        QFile::remove(target);
        return false;
    }
    if (progress)
        progress(total, total);
    return true;
}

} // namespace torvin::player
