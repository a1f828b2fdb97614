// Each view drawn by the renderer against a plain per-pixel CPU mapping of
// the projection its header documents, from the same source picture, and
// where ffmpeg's v360 filter has the same projection, against it as well.
#include "Fennic.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFramebufferObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {
// Set during static initialisation, so before main runs; the final 0 keeps a value the environment
// already holds.
const int kGlx = ::setenv("QT_XCB_GL_INTEGRATION", "xcb_glx", 0);
constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180;

// Odd sizes: rows of 4:2:0 planes that are not multiples of four bytes.
constexpr int kSrcW = 161, kSrcH = 123;
// Odd sizes here too, so the centre of pixel 120,81 falls exactly on the middle of the picture:
// 120.5 / 241 and 81.5 / 163 are both 0.5.
constexpr int kOutW = 241, kOutH = 163;

// A planar 4:2:0 picture in one buffer: luma, then the two chroma planes, with no padding at the
// row ends.
struct Picture
{
    int w, h;
    std::vector<uint8_t> bytes;
    const uint8_t *Plane(int i) const
    {
        // Chroma sizes round up, so an odd last column or row keeps its sample: 161x123 luma has
        // 81x62 chroma, which puts plane 1 at byte 19803 and plane 2 at 24825.
        const size_t luma = size_t(w) * h, chroma = size_t((w + 1) / 2) * ((h + 1) / 2);
        return bytes.data() + (i == 0 ? 0 : luma + (i - 1) * chroma);
    }
};

// Smooth luma and two chroma patterns that differ from each other, so a
// swapped or misaligned plane shows.
Picture Source()
{
    Picture p{kSrcW, kSrcH, {}};
    const int cw = (kSrcW + 1) / 2, ch = (kSrcH + 1) / 2;
    p.bytes.resize(size_t(kSrcW) * kSrcH + 2 * size_t(cw) * ch);
    uint8_t *y = p.bytes.data(), *u = y + kSrcW * kSrcH, *v = u + cw * ch;
    // The constants keep the casts from wrapping: luma stays between about 20 and 229, and both
    // chroma patterns below stay within a byte too.
    for (int j = 0; j < kSrcH; ++j)
        for (int i = 0; i < kSrcW; ++i)
            y[j * kSrcW + i] = uint8_t(30 + 190.0 * i / kSrcW + 10 * std::sin(j / 9.0));
    for (int j = 0; j < ch; ++j)
        for (int i = 0; i < cw; ++i) {
            u[j * cw + i] = uint8_t(50 + 150.0 * j / ch);
            v[j * cw + i] = uint8_t(128 + 90 * std::sin(i / 6.0) * std::cos(j / 8.0));
        }
    return p;
}

// Bilinear between texel centres, clamped at the edges; tx, ty in [0,1].
double Sample(const uint8_t *plane, int w, int h, double tx, double ty)
{
    // Texel i has its centre at (i + 0.5) / w, hence the half taken off: with w = 4, tx = 0.5
    // gives x = 1.5, midway between texels 1 and 2. Clamping first keeps x from going negative, so
    // int() rounds down.
    const double x = std::clamp(tx * w - 0.5, 0.0, double(w - 1)), y = std::clamp(ty * h - 0.5, 0.0, double(h - 1));
    // On the last column or row the neighbour is the texel itself, so nothing is read past the
    // plane.
    const int x0 = int(x), y0 = int(y), x1 = std::min(x0 + 1, w - 1), y1 = std::min(y0 + 1, h - 1);
    const double fx = x - x0, fy = y - y0;
    auto at = [&](int i, int j) { return double(plane[j * w + i]); };
    return (at(x0, y0) * (1 - fx) + at(x1, y0) * fx) * (1 - fy) + (at(x0, y1) * (1 - fx) + at(x1, y1) * fx) * fy;
}

struct Rgb
{
    double r, g, b;
};

// Colour at a normalised position, from video-range YUV: luma 16 with neutral chroma gives 0, luma
// 235 gives about 255. The same tx, ty serve all three planes, whatever their sizes.
Rgb At(const Picture &p, double tx, double ty)
{
    const int cw = (p.w + 1) / 2, ch = (p.h + 1) / 2;
    const double y = Sample(p.Plane(0), p.w, p.h, tx, ty) - 16;
    const double u = Sample(p.Plane(1), cw, ch, tx, ty) - 128;
    const double v = Sample(p.Plane(2), cw, ch, tx, ty) - 128;
    auto c = [](double x) { return std::clamp(x, 0.0, 255.0); };
    return {c(1.164 * y + 1.596 * v), c(1.164 * y - 0.392 * u - 0.813 * v), c(1.164 * y + 2.017 * u)};
}

// In world space x points right and y ahead at yaw 0, and z points up.
struct Vec
{
    double x, y, z;
};
Vec operator+(Vec a, Vec b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec operator*(double k, Vec a)
{
    return {k * a.x, k * a.y, k * a.z};
}
double Dot(Vec a, Vec b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec Cross(Vec a, Vec b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The state a test expects the renderer to hold. Angles are in radians, and tilt is added to the
// mount's rest pitch rather than being the pitch itself. The default lens circle is centred, with
// half the shorter side as radius: 61.5 pixels.
struct View
{
    int type = 0, mount = 0, shape = 0;
    double cx = kSrcW / 2.0, cy = kSrcH / 2.0, rx = std::min(kSrcW, kSrcH) / 2.0, ry = rx;
    double yaw = 0, tilt = 0, zoom = 1;
    std::vector<std::array<double, 4>> rects; // in 8192 space
};

// Folds the mounts into the index used by the axis and pitch tables: 0 ceiling, 1 wall, 2 floor.
// Mount 4 and unknown values count as ceiling.
int Family(int mount)
{
    return mount == 1 ? 1 : (mount == 2 || mount == 3) ? 2 : 0;
}

// Finds the source colour seen along a world direction: the direction is turned into camera axes,
// its angle from the lens axis becomes a radius on the lens ellipse, and its bearing around the
// axis is kept. The vector may have any length except zero, as it is normalised here.
Rgb Lens(const Picture &p, const View &v, Vec world)
{
    // Camera axes in the world for ceiling, wall and floor.
    static const Vec axes[3][3] = {
        {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}, {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    // The third axis is where the lens looks: down for a ceiling, ahead for a wall, up for a
    // floor.
    const Vec *a = axes[Family(v.mount)];
    Vec d{Dot(world, a[0]), Dot(world, a[1]), Dot(world, a[2])};
    const double n = std::sqrt(Dot(d, d));
    d = (1 / n) * d;
    const double theta = std::acos(std::clamp(d.z, -1.0, 1.0));
    // The lens covers a half sphere; anything behind its plane is black.
    if (theta > kPi / 2)
        return {0, 0, 0};
    // The radius as a share of the ellipse, 1 at the rim for both types. At 45 degrees type 1
    // gives sin = 0.707, the others 45 / 90 = 0.5.
    const double rho = v.type == 1 ? std::sin(theta) : theta / (kPi / 2);
    const double phi = std::atan2(d.y, d.x);
    return At(p, (v.cx + rho * v.rx * std::cos(phi)) / p.w, (v.cy + rho * v.ry * std::sin(phi)) / p.h);
}

// One tile of a layout. Position and size are fractions of the output, offset and span are
// degrees; span matters only to panoramas, and offset only to panoramas and rectangles.
struct RefCell
{
    double x, y, w, h;
    char kind; // O original, H hat, B bowl, P panorama, R rectangle
    double offset, span;
};

// The tiles of each shape fill the output without overlapping, so a pixel takes its colour from
// one tile. Shape 0 and unknown shapes give the original circle.
std::vector<RefCell> Cells(int shape)
{
    switch (shape) {
    case 1:
        return {{0, 0, 1, 1, 'H', 0, 0}};
    case 2:
        return {{0, 0, 1, 1, 'B', 0, 0}};
    case 3:
        return {{0, 0, 1, 1, 'P', 0, 360}};
    case 4:
        return {{0, 0, 1, .5, 'P', 0, 180}, {0, .5, 1, .5, 'P', 180, 180}};
    case 5:
        return {{0, 0, 1, 1, 'R', 0, 0}};
    case 6:
        return {{0, 0, .5, 1, 'R', 0, 0}, {.5, 0, .5, 1, 'R', 180, 0}};
    case 7:
        return {{0, 0, .5, .5, 'R', 0, 0},
                {.5, 0, .5, .5, 'R', 90, 0},
                {0, .5, .5, .5, 'R', 180, 0},
                {.5, .5, .5, .5, 'R', 270, 0}};
    case 8:
        return {{0, 0, 1. / 3, .5, 'O', 0, 0},         {1. / 3, 0, 1. / 3, .5, 'R', 0, 0},
                {2. / 3, 0, 1. / 3, .5, 'R', 72, 0},   {0, .5, 1. / 3, .5, 'R', 144, 0},
                {1. / 3, .5, 1. / 3, .5, 'R', 216, 0}, {2. / 3, .5, 1. / 3, .5, 'R', 288, 0}};
    case 9:
        return {{0, 0, .5, 1, 'R', 0, 0}, {.5, 0, .5, .5, 'R', 120, 0}, {.5, .5, .5, .5, 'R', 240, 0}};
    case 10:
        return {{0, 0, 1. / 3, 1, 'R', 0, 0}, {1. / 3, 0, 1. / 3, 1, 'R', 120, 0}, {2. / 3, 0, 1. / 3, 1, 'R', 240, 0}};
    default:
        return {{0, 0, 1, 1, 'O', 0, 0}};
    }
}

// The expected colour of output pixel i, j, counted from the top left. The tile holding the pixel
// centre decides the projection; the outlines are then laid over whatever came out, black
// included.
Rgb Reference(const Picture &p, const View &v, int i, int j)
{
    const double nx = (i + 0.5) / kOutW, ny = (j + 0.5) / kOutH;
    const int family = Family(v.mount);
    // Per family, in the order ceiling, wall, floor: the pitch at tilt 0 and the limits it is held
    // to. A ceiling view rests 45 degrees down and may go from straight down to the horizon.
    const double rest[3] = {-45 * kDeg, 0, 45 * kDeg}, low[3] = {-90 * kDeg, -60 * kDeg, 0},
                 high[3] = {0, 60 * kDeg, 90 * kDeg};
    const double pitch = std::clamp(rest[family] + v.tilt, low[family], high[family]);
    Rgb out{0, 0, 0};
    for (const RefCell &c : Cells(v.shape)) {
        // Half-open bounds: a pixel centre on a shared edge belongs to the tile on its right or
        // below.
        if (nx < c.x || ny < c.y || nx >= c.x + c.w || ny >= c.y + c.h)
            continue;
        const double s = (nx - c.x) / c.w, t = (ny - c.y) / c.h;
        // Width over height in pixels, not in fractions: the full output gives 241 / 163 = 1.48.
        const double aspect = c.w * kOutW / (c.h * kOutH);
        if (c.kind == 'O' || c.kind == 'H' || c.kind == 'B') {
            // The longer side is stretched so that the unit circle stays round and just fits the
            // shorter one at zoom 1. With aspect 1.48, qx runs to 1.48 and qy to 1.
            double qx = (2 * s - 1) * std::max(aspect, 1.0) / v.zoom;
            double qy = (2 * t - 1) * std::max(1 / aspect, 1.0) / v.zoom;
            if (c.kind == 'B')
                qy = -qy;
            // Yaw turns the circle about its centre; the radius is unaffected.
            const double x = std::cos(v.yaw) * qx - std::sin(v.yaw) * qy;
            const double y = std::sin(v.yaw) * qx + std::cos(v.yaw) * qy;
            double rho = std::hypot(x, y), k = 1;
            // Outside the circle the pixel stays black; this leaves the tile loop only, so
            // outlines are still drawn.
            if (rho > 1)
                break;
            // The hat turns the radius inside out: 0.25 becomes 0.75 through k = 3, so the lens
            // rim lands in the middle. Radius 0, which the centre pixel does reach, would divide
            // by zero and takes k = 0.
            if (c.kind == 'H')
                k = rho > 0 ? (1 - rho) / rho : 0;
            out = At(p, (v.cx + k * x * v.rx) / p.w, (v.cy + k * y * v.ry) / p.h);
        } else if (c.kind == 'P') {
            // A wall camera sees only the half sphere ahead, so its full panorama spans 180
            // degrees instead of 360.
            const double span = (family == 1 && c.span == 360 ? 180 : c.span) * kDeg;
            const double az = v.yaw + c.offset * kDeg + span * (s - 0.5);
            // Elevation in degrees at the top and bottom of the tile, linear between them; the
            // ceiling runs from the horizon to 80 below it.
            const double top[3] = {0, 60, 80}, bottom[3] = {-80, -60, 0};
            const double e = (top[family] + (bottom[family] - top[family]) * t) * kDeg;
            out = Lens(p, v, {std::cos(e) * std::sin(az), std::cos(e) * std::cos(az), std::sin(e)});
        } else {
            const double y = v.yaw + c.offset * kDeg;
            // Forward, right and up of a virtual flat camera. Right has no z part, so the horizon
            // stays level, and at yaw and pitch 0 the cross product gives straight up.
            const Vec f{std::cos(pitch) * std::sin(y), std::cos(pitch) * std::cos(y), std::sin(pitch)};
            const Vec r{std::cos(y), -std::sin(y), 0};
            const Vec u = Cross(r, f);
            // Half the width of the image plane at distance 1. Zoom divides the angle, not the
            // tangent: zoom 2 gives a half field of 22.5 degrees. Height follows from the aspect,
            // which keeps pixels square.
            const double h = std::tan(45 * kDeg / v.zoom);
            out = Lens(p, v, f + ((2 * s - 1) * h) * r + ((1 - 2 * t) * h / aspect) * u);
        }
        break;
    }
    for (const auto &r : v.rects) {
        const double px = i + 0.5, py = j + 0.5;
        // From 8192 space to output pixels: a left edge of 1000 becomes 29.4. Columns 29 and 30
        // then form the two-pixel border, as the centre of column 31 is already past 31.4.
        const double l = r[0] * kOutW / 8192, tp = r[1] * kOutH / 8192, rt = r[2] * kOutW / 8192,
                     b = r[3] * kOutH / 8192;
        const bool inside = px >= l && px < rt && py >= tp && py < b;
        const bool inner = px >= l + 2 && px < rt - 2 && py >= tp + 2 && py < b - 2;
        if (inside && !inner)
            out = {0, 255, 0};
    }
    return out;
}

class Dewarp : public ::testing::Test
{
protected:
    // Names kGlx so that the constant counts as used.
    static void SetUpTestSuite() { (void)kGlx; }
    void SetUp() override
    {
        surface.create();
        ASSERT_TRUE(context.create());
        // The context has to be current before the framebuffer is made and before the renderer is
        // set up. The bound framebuffer is what MatchAgainst reads back.
        ASSERT_TRUE(context.makeCurrent(&surface));
        fbo = std::make_unique<QOpenGLFramebufferObject>(kOutW, kOutH);
        ASSERT_TRUE(fbo->bind());
        renderer = Fennic_Create();
        Fennic_Prepare(renderer);
        ASSERT_EQ(Fennic_Init(renderer, kOutW, kOutH), 0);
        ASSERT_EQ(Fennic_SetYUV420PTexture(renderer, source.bytes.data(), int(source.bytes.size()), kSrcW, kSrcH), 0);
    }
    void TearDown() override
    {
        // The renderer and the framebuffer are let go while the context is still current, since
        // freeing GL objects needs it. The error check in between also picks up errors left by the
        // test's drawing.
        Fennic_Release(renderer);
        EXPECT_EQ(context.functions()->glGetError(), GLenum(GL_NO_ERROR));
        fbo.reset();
        context.doneCurrent();
    }

    // Share of pixels within the tolerance (each channel at most 6 apart):
    // cell, circle and outline borders may land a pixel apart.
    double Match(const View &v, std::string *worst)
    {
        return MatchAgainst([&](int i, int j) { return Reference(source, v, i, j); }, 6, worst);
    }

    // Share of the drawn pixels whose every channel is within tolerance of
    // the expected picture (top row first).
    double MatchAgainst(const std::function<Rgb(int, int)> &expected, int tolerance, std::string *worst)
    {
        EXPECT_EQ(Fennic_Drawself(renderer), 0);
        std::vector<uint8_t> pixels(size_t(kOutW) * kOutH * 4);
        context.functions()->glPixelStorei(GL_PACK_ALIGNMENT, 1);
        context.functions()->glReadPixels(0, 0, kOutW, kOutH, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        int good = 0, maxDiff = 0;
        for (int j = 0; j < kOutH; ++j)
            for (int i = 0; i < kOutW; ++i) {
                // glReadPixels gives the bottom row first, so picture row 0 is read from row 162.
                const uint8_t *px = &pixels[(size_t(kOutH - 1 - j) * kOutW + i) * 4];
                const Rgb e = expected(i, j);
                // The cast drops the fraction, so a tolerance of 6 admits differences just under
                // 7.
                const int d = int(std::max({std::abs(px[0] - e.r), std::abs(px[1] - e.g), std::abs(px[2] - e.b)}));
                good += d <= tolerance;
                if (d > maxDiff) {
                    maxDiff = d;
                    *worst = "at " + std::to_string(i) + "," + std::to_string(j) + " got " + std::to_string(px[0]) +
                             "," + std::to_string(px[1]) + "," + std::to_string(px[2]) + " want " +
                             std::to_string(int(e.r)) + "," + std::to_string(int(e.g)) + "," + std::to_string(int(e.b));
                }
            }
        // Out of 39283 pixels, a limit of 0.99 lets 392 miss.
        return double(good) / (kOutW * kOutH);
    }

    // Passes on type, mount and shape only; a test that changes the lens circle, gestures or
    // rectangles must make those calls itself.
    void Apply(const View &v)
    {
        Fennic_SetType(renderer, v.type);
        Fennic_SetCameraMount(renderer, v.mount);
        Fennic_SetShape(renderer, v.shape);
    }

    Picture source = Source();
    QOffscreenSurface surface;
    QOpenGLContext context;
    std::unique_ptr<QOpenGLFramebufferObject> fbo;
    FennicHandle renderer = nullptr;
};
} // namespace

TEST_F(Dewarp, EveryMountAndShapeOfTheFisheyeToolMatchesTheReference)
{
    // The pairs the tool offers: ceiling with shapes 0 to 9, wall with 0 and
    // 5, the one-row tool's mount 4 with 0, 3, 5, 7 and 10; for both types.
    std::vector<std::pair<int, int>> pairs;
    for (int s = 0; s <= 9; ++s)
        pairs.push_back({0, s});
    // Mount 2 brings in the floor axes and pitch range, which no other pair reaches.
    pairs.insert(pairs.end(), {{1, 0}, {1, 5}, {4, 0}, {4, 3}, {4, 5}, {4, 7}, {4, 10}, {2, 3}, {2, 5}});
    for (int type = 0; type <= 1; ++type)
        for (auto [mount, shape] : pairs) {
            SCOPED_TRACE("type " + std::to_string(type) + " mount " + std::to_string(mount) + " shape " +
                         std::to_string(shape));
            View v;
            v.type = type;
            v.mount = mount;
            v.shape = shape;
            Apply(v);
            std::string worst;
            EXPECT_GE(Match(v, &worst), 0.99) << worst;
        }
}

TEST_F(Dewarp, TheLensCircleComesFromTheParameters)
{
    View v;
    v.shape = 5;
    // Off centre and with unequal radii, so ignored or swapped parameters would shift the picture
    // away from the reference.
    v.cx = 70, v.cy = 58, v.rx = 52, v.ry = 48;
    Apply(v);
    Fennic_SetFecParams(renderer, 70, 58, 52, 48, 0);
    std::string worst;
    EXPECT_GE(Match(v, &worst), 0.99) << worst;
}

TEST_F(Dewarp, GesturesPanTiltAndZoomTheView)
{
    struct Step
    {
        const char *name;
        void (*apply)(FennicHandle);
    };
    // Expected state follows the documented rules: a move turns yaw by
    // -dx * 90 / (width * zoom) degrees and tilt by dy * 90 / (height * zoom).
    const double w = kOutW, h = kOutH;
    View v;
    v.shape = 5;
    Apply(v);
    std::string worst;

    Fennic_OnTouchDown(renderer, 100, 80);
    Fennic_OnTouchMove(renderer, 60, 100);
    // The move is dx = -40, dy = 20: yaw grows by 14.9 degrees and tilt by 11.0, which takes the
    // pitch from -45 to about -34.
    v.yaw -= -40 * kPi / 2 / w;
    v.tilt += 20 * kPi / 2 / h;
    EXPECT_GE(Match(v, &worst), 0.99) << "pan " << worst;

    Fennic_OnTouchFling(renderer, 300, -100);
    // A fling counts as a move of a tenth of its velocity: 300, -100 acts like 30, -10.
    v.yaw -= 30 * kPi / 2 / w;
    v.tilt += -10 * kPi / 2 / h;
    EXPECT_GE(Match(v, &worst), 0.99) << "fling " << worst;

    Fennic_OnTouchPinchScale(renderer, 1.06f);
    v.zoom *= 1.06f;
    EXPECT_GE(Match(v, &worst), 0.99) << "pinch in " << worst;

    for (int i = 0; i < 3; ++i)
        Fennic_OnTouchPinchScale(renderer, 0.89f);
    // Multiplied in float step by step, about 0.747, to follow the rounding of repeated float
    // pinches. Below 1 the field widens, here to a half angle of about 60 degrees.
    v.zoom = float(float(float(float(1.06f) * 0.89f) * 0.89f) * 0.89f);
    EXPECT_GE(Match(v, &worst), 0.99) << "pinch out " << worst;

    // Settling: zoom back to 1 at least, pitch into the ceiling's range.
    Fennic_OnTouchDown(renderer, 0, 0);
    Fennic_OnTouchMove(renderer, 50, -400); // tilt far above the horizon
    // Both steps divide by the zoom still in force, so they must come before it is set back to 1.
    v.yaw -= 50 * kPi / 2 / (w * v.zoom);
    v.tilt += -400 * kPi / 2 / (h * v.zoom);
    Fennic_AutoAdjust(renderer);
    v.zoom = 1;
    // Tilt is stored relative to the rest pitch, so 45 degrees are taken off for the clamp and put
    // back after. Here tilt has fallen to about -290 degrees; the pitch stops at -90, leaving a
    // tilt of -45.
    v.tilt = std::clamp(-45 * kDeg + v.tilt, -90 * kDeg, 0.0) + 45 * kDeg;
    EXPECT_GE(Match(v, &worst), 0.99) << "auto adjust " << worst;
    float zoom = 0;
    Fennic_GetView(renderer, nullptr, nullptr, &zoom);
    EXPECT_FLOAT_EQ(zoom, 1.f);
}

TEST_F(Dewarp, DisplayRectanglesAreOutlinedAndAnEmptyOneClearsThem)
{
    View v;
    v.shape = 3;
    Apply(v);
    v.rects = {{1000, 1000, 4000, 3000}, {5000, 4000, 8000, 8000}};
    // The frame size passed is 8192 by 8192, so the coordinates match those the reference scales.
    for (const auto &r : v.rects)
        Fennic_DisplayRect(renderer, int(r[0]), int(r[1]), int(r[2]), int(r[3]), 8192, 8192);
    std::string worst;
    EXPECT_GE(Match(v, &worst), 0.99) << worst;
    Fennic_DisplayRect(renderer, 0, 0, 0, 0, 8192, 8192);
    v.rects.clear();
    EXPECT_GE(Match(v, &worst), 0.99) << worst;
}

// ffmpeg's v360 filter maps an equidistant fisheye of 180 degrees over the
// whole frame to a flat perspective view along the lens axis: the wall
// mount's rectangle view at rest, with the lens ellipse over the frame.
// The filter works on the source turned into RGB by the same formulas.
TEST_F(Dewarp, TheWallRectangleViewMatchesFfmpegsV360Filter)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QByteArray rgb;
    for (int j = 0; j < kSrcH; ++j)
        for (int i = 0; i < kSrcW; ++i) {
            // Sampling at luma pixel centres takes luma unblended; only chroma is interpolated.
            const Rgb c = At(source, (i + 0.5) / kSrcW, (j + 0.5) / kSrcH);
            rgb.append(char(std::lround(c.r))).append(char(std::lround(c.g))).append(char(std::lround(c.b)));
        }
    struct Case
    {
        const char *name;
        float pinch; // 1: no zoom
        double fov;  // the view's horizontal field in degrees
    };
    const Case cases[] = {{"rest", 1.f, 90}, {"zoomed in", 2.f, 45}};
    const double aspect = double(kOutW) / kOutH;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        View v;
        v.mount = 1;
        v.shape = 5;
        Apply(v);
        Fennic_SetFecParams(renderer, kSrcW / 2, kSrcH / 2, kSrcW / 2, kSrcH / 2, 0);
        if (c.pinch != 1.f)
            Fennic_OnTouchPinchScale(renderer, c.pinch);
        // The vertical field that goes with the horizontal one on square pixels: 90 degrees across
        // gives about 68.1 down. Fields are not proportional to sides, only their half tangents
        // are.
        const double vfov = 2 * std::atan(std::tan(c.fov / 2 * kDeg) / aspect) / kDeg;
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {"-v", "error", "-f", "rawvideo", "-pix_fmt", "rgb24", "-s",
                      QStringLiteral("%1x%2").arg(kSrcW).arg(kSrcH), "-i", "-", "-vf",
                      QStringLiteral("v360=input=fisheye:output=flat:ih_fov=180:iv_fov=180:h_fov=%1:v_fov=%2:"
                                     "w=%3:h=%4:interp=line")
                          .arg(c.fov, 0, 'f', 4)
                          .arg(vfov, 0, 'f', 4)
                          .arg(kOutW)
                          .arg(kOutH),
                      "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
        ASSERT_TRUE(ffmpeg.waitForStarted(5000));
        ffmpeg.write(rgb);
        // Closing the input marks the end of the stream, so ffmpeg can finish and exit.
        ffmpeg.closeWriteChannel();
        ASSERT_TRUE(ffmpeg.waitForFinished(20000));
        const QByteArray flat = ffmpeg.readAllStandardOutput();
        // Exactly one RGB frame, 117849 bytes. The lambda below indexes the buffer unchecked, so
        // the test must stop here on any other size.
        ASSERT_EQ(flat.size(), kOutW * kOutH * 3) << ffmpeg.readAllStandardError().constData();
        auto expected = [&](int i, int j) {
            const auto *px = reinterpret_cast<const uint8_t *>(flat.constData()) + (size_t(j) * kOutW + i) * 3;
            return Rgb{double(px[0]), double(px[1]), double(px[2])};
        };
        // The two sample the lens half a source pixel apart (the filter's
        // frame against the renderer's whole-pixel ellipse): within 10 on
        // each channel nearly everywhere.
        std::string worst;
        EXPECT_GE(MatchAgainst(expected, 10, &worst), 0.97) << worst;
    }
}
