/*
 * Decodes the whole A-law file up front and lets FakeCapture do the pacing, with a sample source
 * that reads from the decoded buffer.
 */
#include "MediaFileCapture.h"

#include "AudioOutput.h"
#include "FakeCapture.h"

#include <QFile>

#include <memory>

namespace torvin::player {

std::unique_ptr<CaptureDevice> makeMediaFileCapture(const QString &alawPath)
{
    QFile file(alawPath);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray codes = file.readAll();
    if (codes.isEmpty())
        return nullptr;
    const auto pcm = std::make_shared<const QByteArray>(alawToPcm16(codes));
    const qint64 count = pcm->size() / 2;
    // The lambda shares ownership of the samples, so they live as long as the device. The
    // requested rate is ignored: nothing is resampled.
    return std::make_unique<FakeCapture>(
        [pcm, count](qint64 n, int) { return reinterpret_cast<const int16_t *>(pcm->constData())[n % count]; });
}

} // namespace torvin::player
