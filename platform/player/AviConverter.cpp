#include "AviConverter.h"

#include "AviMuxer.h"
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
    AviMuxer avi;
    if (!avi.open(target, file.unit(file.videoEntry(0)).codec, width, height, file.frameRate()))
        return false;
    const int total = file.videoCount();
    bool ok = true;
    for (int i = 0; ok && i < total; ++i) {
        const MediaUnit unit = file.unit(file.videoEntry(i));
        ok = avi.write(unit.payload, unit.key);
        if (progress && ok && i + 1 < total && (i % 25) == 0)
            progress(i + 1, total);
    }
    ok = avi.close() && ok;
    if (!ok) {
        QFile::remove(target);
        return false;
    }
    if (progress)
        progress(total, total);
    return true;
}

} // namespace torvin::player
