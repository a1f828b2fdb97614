#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <vector>

namespace torvin::player::test {

// A clip made by the build: appDir()/media/<name>.
QString clipPath(const QString &name);

// Every picture of a raw clip, decoded by bare libavformat/libavcodec and
// converted by libswscale: the reference our players are measured against.
std::vector<QImage> referencePictures(const QString &path, int maxPictures = 1 << 30);

// The access units of a raw clip, cut by libavcodec's own parser.
std::vector<QByteArray> accessUnits(const QString &path);

// The units wrapped in the maker's private frames (key frames with the
// header's frame time), with A-law audio frames of alaw interleaved.
QByteArray privateStream(const std::vector<QByteArray> &units, int codec, int width, int height,
                         const QByteArray &alaw = {}, unsigned stamp = 0);
// The packed local time of a key-frame header.
unsigned packStamp(int year, int month, int day, int hour, int minute, int second);
QByteArray readFile(const QString &path);

// Mean absolute difference of the colour channels, 0..255.
double meanDifference(const QImage &a, const QImage &b, const QRect &area = {});
// Mean of each channel (r, g, b) over the picture.
void meanColour(const QImage &image, double &r, double &g, double &b);

// Spins the event loop until done() or the time-out; true when done.
bool waitFor(const std::function<bool()> &done, int timeoutMs = 5000);

// ffprobe's view of the first stream of a file: codec_name, width, height...
// entries: what -show_entries asks; inputOptions go before the file (a raw
// format, or -skip_frame nokey to count only key frames).
std::map<QString, QString>
probe(const QString &path, const QString &entries = QStringLiteral("stream=codec_name,width,height,nb_read_frames"),
      const QStringList &inputOptions = {});

} // namespace torvin::player::test
