/*
 * Tests shrinking at two levels. PlaneHalver is compared sample by sample with a plain calculation
 * of the rounded mean on generated planes. PictureConverter then makes pictures for small windows
 * from a decoded frame, and these are compared with the reference picture scaled smoothly by Qt,
 * within a limit per case.
 */
#include "MediaUnit.h"
#include "PlaneHalver.h"
#include "PlayerTestSupport.h"
#include "VideoDecoder.h"

#include <gtest/gtest.h>

#include <vector>

extern "C" {
#include <libavutil/frame.h>
}

using namespace torvin::player;
using namespace torvin::player::test;

TEST(PlaneHalver, EachSampleIsTheRoundedMeanOfItsSquareAndOddEdgesRepeat)
{
    struct Case
    {
        int width, height;
    } cases[] = {{8, 6}, {7, 6}, {8, 5}, {1, 1}, {3, 3}, {33, 17}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        const int stride = c.width + 5; // rows padded, as a decoder's are
        // The five bytes after each row keep the value EE, so taking padding for picture samples
        // would shift the means at the right edge.
        std::vector<uint8_t> src(size_t(stride) * size_t(c.height), 0xEE);
        // The pattern varies in both directions, so swapped or shifted samples show up: x = 2, y =
        // 3 gives 74 + 273 + 6 = 353, stored as 97.
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                src[size_t(y * stride + x)] = uint8_t((x * 37 + y * 91 + x * y) % 256);
        const int w = PlaneHalver::halved(c.width), h = PlaneHalver::halved(c.height);
        std::vector<uint8_t> dst(size_t(w) * size_t(h));
        PlaneHalver::halve(src.data(), stride, c.width, c.height, dst.data(), w);
        // Clamps to the last column and row. In a plane 7 wide, column 7 reads column 6 again; in
        // the 1 x 1 plane all four reads hit the only sample.
        auto at = [&](int x, int y) {
            return int(src[size_t(std::min(y, c.height - 1) * stride + std::min(x, c.width - 1))]);
        };
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int sum =
                    at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1);
                // Adding 2 before the division rounds halves up: a sum of 5 gives 1, a sum of 6
                // gives 2.
                ASSERT_EQ(int(dst[size_t(y * w + x)]), (sum + 2) / 4) << "at " << x << ", " << y;
            }
    }
}

TEST(PictureConverter, PicturesForSmallerWindowsLookLikeThePictureScaledDown)
{
    const auto units = accessUnits(clipPath("sub.h264"));
    const auto reference = referencePictures(clipPath("sub.h264"), 40);
    VideoDecoder decoder;
    int decoded = 0;
    // Counts pictures rather than units, so the frame left in the decoder is the fortieth and
    // matches reference[39].
    for (const QByteArray &unit : units) {
        if (decoder.decode(unit, CodecH264) && ++decoded == 40)
            break;
    }
    ASSERT_EQ(decoded, 40);
    const QImage &picture = reference[39];
    const ColourValues neutral, brighter{90, 64, 64, 64};
    // One converter serves all cases, so it also has to cope with window and crop changing between
    // calls. The other only makes pictures at their own size.
    PictureConverter converter, fullSize;
    // Halved once exactly, halved and scaled on, halved twice, halved and
    // scaled by more than 1.5, not halved, a crop as the display region gives
    // one. The limits are about half the difference that a bilinear scaling
    // straight to the window's size makes (5, 5.3, 11.6, 20, 1.9, 3.5).
    struct Case
    {
        QSize window;
        // An empty crop stands for the whole picture. The last case takes a 320 x 180 part to 160
        // x 90, one exact halving.
        QRect crop;
        double limit;
    } cases[] = {{{320, 180}, {}, 3.0}, {{300, 170}, {}, 3.5}, {{160, 90}, {}, 5.5},
                 {{100, 50}, {}, 10.5}, {{480, 270}, {}, 2.5}, {{160, 90}, {100, 60, 320, 180}, 1.5}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.window.width() << " x " << c.window.height() << " of "
                                        << (c.crop.isValid() ? "a part" : "the whole picture"));
        const QImage part = c.crop.isValid() ? picture.copy(c.crop) : picture;
        const QImage expected = part.scaled(c.window, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QImage made = converter.toImage(decoder.frame(), neutral, c.crop, c.window);
        ASSERT_EQ(made.size(), c.window);
        EXPECT_LT(meanDifference(made, expected), c.limit);
        // Colour values apply as they do to the picture at its own size.
        const QImage adjusted = fullSize.toImage(decoder.frame(), brighter, c.crop)
                                    .scaled(c.window, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        EXPECT_LT(meanDifference(converter.toImage(decoder.frame(), brighter, c.crop, c.window), adjusted), c.limit);
    }
}
