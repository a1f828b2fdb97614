#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRgb>
#include <QVector>

// Writes an animated GIF from frames of 8-bit palette indexes (Qt reads GIF
// but cannot write it). The codes are sent uncompressed, with a clear code
// often enough that every code stays 9 bits wide: larger files, simple code.
class GifWriter
{
public:
    // frames: Format_Indexed8 images of equal size; palette of 256 colours;
    // delay in hundredths of a second; the animation loops forever.
    static QByteArray write(const QList<QImage> &frames, const QVector<QRgb> &palette, int delayCs);
};
