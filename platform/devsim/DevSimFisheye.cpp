/*
 * Builds the byte frames that describe a fisheye lens and its view rectangles, and gives the path
 * of the clip that goes with them.
 */
#include "DevSimFisheye.h"

#include "AppPaths.h"
#include "DevSimDevice.h"

namespace devsim {
namespace {
void Put16(QByteArray &b, int at, int value)
{
    b[at] = char(value & 0xFF);
    b[at + 1] = char((value >> 8) & 0xFF);
}

QByteArray Framed(int type, const QByteArray &payload)
{
    QByteArray frame(8, '\0');
    frame[2] = 1;
    frame[3] = char(0xF9);
    frame[4] = char(type);
    // The length counts the payload alone, without these 8 header bytes: 40 for the lens, 64 for
    // the rectangles.
    Put16(frame, 6, int(payload.size()));
    return frame + payload;
}
} // namespace

QString fisheyeClipPath()
{
    return AppPaths::inAppDir(QStringLiteral("media/fisheye.h264"));
}

QByteArray fisheyeInfoFrames(const Device &d)
{
    if (!d.fisheye)
        return {};
    QByteArray lens(40, '\0');
    lens[1] = char(d.fisheyeLens);
    // Half of 720 is 360, used for centre and radius alike, so the circle touches the picture's
    // edges.
    const int half = FisheyeClipSize / 2;
    Put16(lens, 2, half);
    Put16(lens, 4, half);
    Put16(lens, 6, half);
    Put16(lens, 8, half);
    QByteArray rects(64, '\0');
    rects[1] = 2;
    const int boxes[2][4] = {{1200, 2000, 3000, 4200}, {5000, 4600, 6800, 6900}};
    for (int i = 0; i < 2; ++i)
        for (int k = 0; k < 4; ++k)
            Put16(rects, 4 + 8 * i + 2 * k, boxes[i][k]);
    return Framed(4, lens) + Framed(8, rects);
}

} // namespace devsim
