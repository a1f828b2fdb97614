// Paints the pictures of the default skin, and the few compiled-in resource
// pictures, from a manifest: one picture per line, "path glyph size".
//   torvin_skin_gen <manifest> <skin folder> <resource folder>
// Lines "keyset buttons/Key glyph WxH" make Key.png (40 x 40) and the home
// and menu button states Key_normal.png, Key_press.png and Key_dis.png.
// Paths beginning "res:" go to the resource folder.
#include "GifWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>
#include <cmath>

namespace {

// These colours are shared by the glyphs, the button tiles, the logo and the spinner, so changing
// kAccent here shows in all four.
const QColor kAccent(0xf0, 0xa8, 0x30);
const QColor kInk(0xe8, 0xed, 0xf2);
const QColor kGreen(0x4c, 0xc0, 0x60);
const QColor kGrey(0x80, 0x8a, 0x94);
const QColor kRed(0xe0, 0x48, 0x48);
const QColor kPanel(0x3a, 0x47, 0x56);

// Picks a colour from the picture's base name; the first match wins. The grey tests come first, so
// a name holding both "Connected" and "_dis" comes out grey. Matching is case-sensitive, and a
// name that matches nothing gets the caller's colour.
QColor stateColour(const QString &name, const QColor &normal)
{
    if (name.contains("Disconnected") || name.contains("_dis") || name.contains("Disabled") ||
        name.contains("NoSource") || name.contains("uncheck") || name.endsWith("_Off"))
        return kGrey;
    if (name.contains("Connected") || name.contains("online") || name.endsWith("_On"))
        return kGreen;
    if (name.contains("RealPlayed") || name.endsWith("_Select") || name.endsWith("_over"))
        return kAccent;
    // From here on the whole name must match: "record" turns red, while a longer name that merely
    // begins with it falls through to the normal colour.
    if (name == "motion")
        return QColor(0xe8, 0xc0, 0x30);
    if (name == "alarm")
        return kRed;
    // The record plan's legend: each kind in the colour its bar is painted
    // in (the skin's "#RecordRegular", "#RecordMotion", "#RecordIOAlarm").
    if (name == "normal")
        return QColor(0x4c, 0xb0, 0x50);
    // The live window's record and audio buttons show their state by their
    // "on" pictures: recording red, sound on green.
    if (name == "record")
        return kRed;
    if (name == "audio")
        return kGreen;
    return normal;
}

// Adds a triangle around the centre of r, twice as long across as it is deep. In a box 20 wide s
// is 6, so the up arrow runs from -6 to 6 across and from -3 to 3 in height. A dir other than 0, 1
// or 2 points right.
void arrow(QPainterPath &p, const QRectF &r, int dir)
{
    const QPointF c = r.center();
    const qreal s = r.width() * 0.3;
    QPolygonF t;
    switch (dir) {
    case 0:
        t << c + QPointF(-s, s / 2) << c + QPointF(0, -s / 2) << c + QPointF(s, s / 2);
        break; // up
    case 1:
        t << c + QPointF(-s, -s / 2) << c + QPointF(0, s / 2) << c + QPointF(s, -s / 2);
        break; // down
    case 2:
        t << c + QPointF(s / 2, -s) << c + QPointF(-s / 2, 0) << c + QPointF(s / 2, s);
        break; // left
    default:
        t << c + QPointF(-s / 2, -s) << c + QPointF(s / 2, 0) << c + QPointF(-s / 2, s);
        break; // right
    }
    p.addPolygon(t);
    p.closeSubpath();
}

// Draws one glyph inside r with the colour fg.
void paintGlyph(QPainter &p, const QRectF &r, const QString &glyph, const QColor &fg, const QString &label)
{
    const qreal u = r.width() / 16.0; // one unit of a 16-unit grid
    // R and P turn grid units into picture coordinates. In a box 40 wide a unit is 2.5 pixels, so
    // P(8, 8) lies 20 pixels from its left and top edges. The unit comes from the width alone, so
    // the glyph fills r evenly only if r is square.
    auto R = [&](qreal x, qreal y, qreal w, qreal h) { return QRectF(r.x() + x * u, r.y() + y * u, w * u, h * u); };
    auto P = [&](qreal x, qreal y) { return QPointF(r.x() + x * u, r.y() + y * u); };
    // The stroke is 1.5 units but at least one pixel: 1.5 pixels in a 16-pixel box, and 1 instead
    // of 0.75 in an 8-pixel box. Its round cap also makes drawPoint() leave a round dot.
    QPen pen(fg, std::max<qreal>(1.0, 1.5 * u), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    // Shapes are outlines unless a branch sets the brush. Where a glyph mixes both, the outlined
    // parts are drawn before the brush is set.
    p.setBrush(Qt::NoBrush);

    // The names are tried in turn. One that matches no branch is not an error: it ends in the last
    // branch, which writes letters instead.
    if (glyph == "min") {
        p.drawLine(P(4, 11), P(12, 11));
    } else if (glyph == "max") {
        p.drawRect(R(4, 4, 8, 8));
    } else if (glyph == "normal") {
        p.drawRect(R(3, 6, 7, 7));
        p.drawPolyline(QPolygonF() << P(6, 6) << P(6, 3) << P(13, 3) << P(13, 10) << P(10, 10));
    } else if (glyph == "close") {
        p.drawLine(P(4, 4), P(12, 12));
        p.drawLine(P(12, 4), P(4, 12));
    } else if (glyph == "help") {
        // Qt's arc angles count sixteenths of a degree, counter-clockwise from three o'clock. This
        // one starts at the left and runs 270 degrees clockwise over the top to the bottom, where
        // the stem begins.
        p.drawArc(R(5, 3, 6, 6), 180 * 16, -270 * 16);
        p.drawLine(P(8, 9), P(8, 10.5));
        p.drawPoint(P(8, 13));
    } else if (glyph == "plus") {
        p.drawLine(P(3, 8), P(13, 8));
        p.drawLine(P(8, 3), P(8, 13));
    } else if (glyph == "minus") {
        p.drawLine(P(3, 8), P(13, 8));
    } else if (glyph == "check") {
        p.drawRect(R(2.5, 2.5, 11, 11));
        p.drawPolyline(QPolygonF() << P(5, 8) << P(7, 10.5) << P(11, 5));
    } else if (glyph == "uncheck") {
        p.drawRect(R(2.5, 2.5, 11, 11));
    } else if (glyph == "tick") {
        p.drawPolyline(QPolygonF() << P(3, 8) << P(7, 12) << P(13, 4));
    } else if (glyph.startsWith("arrow")) {
        QPainterPath path;
        // Any other name that begins with "arrow" points right.
        arrow(path, r, glyph == "arrowup" ? 0 : glyph == "arrowdown" ? 1 : glyph == "arrowleft" ? 2 : 3);
        p.setPen(Qt::NoPen);
        p.fillPath(path, fg);
    } else if (glyph == "camera") {
        p.drawRoundedRect(R(2, 5, 9, 6), u, u);
        p.drawPolygon(QPolygonF() << P(11, 7) << P(14, 5) << P(14, 11) << P(11, 9));
    } else if (glyph == "dvr") {
        p.drawRoundedRect(R(2, 5, 12, 6), u, u);
        p.drawLine(P(4, 8), P(8, 8));
        p.drawPoint(P(12, 8));
    } else if (glyph == "channel") {
        p.drawRect(R(3, 4, 10, 8));
        p.setBrush(fg);
        p.drawPolygon(QPolygonF() << P(7, 6) << P(10, 8) << P(7, 10));
    } else if (glyph == "group") {
        p.drawPolygon(QPolygonF() << P(2, 4) << P(6, 4) << P(7.5, 5.5) << P(14, 5.5) << P(14, 12) << P(2, 12));
    } else if (glyph == "view") {
        p.drawRect(R(2.5, 3.5, 11, 9));
        p.drawLine(P(8, 3.5), P(8, 12.5));
        p.drawLine(P(2.5, 8), P(13.5, 8));
    } else if (glyph == "map") {
        p.drawPolygon(QPolygonF() << P(2, 4) << P(6, 3) << P(10, 5) << P(14, 4) << P(14, 13) << P(10, 14) << P(6, 12)
                                  << P(2, 13));
        p.drawLine(P(6, 3), P(6, 12));
        p.drawLine(P(10, 5), P(10, 14));
    } else if (glyph == "cloud") {
        QPainterPath c;
        c.addEllipse(R(3, 6, 6, 6));
        c.addEllipse(R(6, 4, 7, 7));
        c.addRect(R(5, 9, 7, 3));
        p.setPen(Qt::NoPen);
        // The overlapping circles and the base are merged first, so they are filled as one shape.
        p.fillPath(c.simplified(), fg);
    } else if (glyph == "edit") {
        p.drawPolygon(QPolygonF() << P(3, 13) << P(4, 10) << P(11, 3) << P(13, 5) << P(6, 12));
    } else if (glyph == "delete") {
        p.drawRect(R(4.5, 5, 7, 8.5));
        p.drawLine(P(3, 4), P(13, 4));
        p.drawLine(P(6.5, 2.5), P(9.5, 2.5));
    } else if (glyph == "refresh" || glyph == "update") {
        // Runs from 60 to 340 degrees and leaves a gap of 80 at the right; the arrowhead sits at
        // the 60 degree end.
        p.drawArc(R(3, 3, 10, 10), 60 * 16, 280 * 16);
        p.setBrush(fg);
        p.drawPolygon(QPolygonF() << P(10, 2) << P(13, 4.5) << P(9.5, 5.5));
    } else if (glyph == "download") {
        p.drawLine(P(8, 2), P(8, 10));
        p.drawPolyline(QPolygonF() << P(5, 7) << P(8, 10) << P(11, 7));
        p.drawLine(P(3, 13), P(13, 13));
    } else if (glyph == "flag") {
        p.drawLine(P(4, 2), P(4, 14));
        p.setBrush(fg);
        p.drawPolygon(QPolygonF() << P(4, 3) << P(12, 5) << P(4, 8));
    } else if (glyph == "sound") {
        p.setBrush(fg);
        p.drawPolygon(QPolygonF() << P(2, 6) << P(5, 6) << P(8, 3) << P(8, 13) << P(5, 10) << P(2, 10));
        p.setBrush(Qt::NoBrush);
        p.drawArc(R(7, 5, 5, 6), -60 * 16, 120 * 16);
    } else if (glyph == "disk") {
        p.drawEllipse(R(3, 2.5, 10, 3));
        p.drawLine(P(3, 4), P(3, 12));
        p.drawLine(P(13, 4), P(13, 12));
        // The lower half of an ellipse, from the left side through the bottom to the right, closes
        // the cylinder.
        p.drawArc(R(3, 10.5, 10, 3), 180 * 16, 180 * 16);
    } else if (glyph == "record") {
        p.setBrush(fg);
        p.drawEllipse(R(4, 4, 8, 8));
    } else if (glyph == "qrcode") {
        // Three large squares take the corners except the lower right, which gets the small filled
        // ones.
        for (int i = 0; i < 3; ++i) {
            const QPointF o = i == 0 ? QPointF(2, 2) : i == 1 ? QPointF(9, 2) : QPointF(2, 9);
            p.drawRect(R(o.x(), o.y(), 5, 5));
        }
        p.setBrush(fg);
        p.drawRect(R(10, 10, 2, 2));
        p.drawRect(R(12.5, 12.5, 1.5, 1.5));
    } else if (glyph == "network") {
        p.drawRect(R(6, 2, 4, 3));
        p.drawRect(R(2, 11, 4, 3));
        p.drawRect(R(10, 11, 4, 3));
        p.drawPolyline(QPolygonF() << P(4, 11) << P(4, 8) << P(12, 8) << P(12, 11));
        p.drawLine(P(8, 5), P(8, 8));
    } else if (glyph == "home") {
        p.drawPolyline(QPolygonF() << P(2, 8) << P(8, 2.5) << P(14, 8));
        p.drawPolyline(QPolygonF() << P(4, 7) << P(4, 13.5) << P(12, 13.5) << P(12, 7));
    } else if (glyph == "gear") {
        p.drawEllipse(R(5.5, 5.5, 5, 5));
        // Eight teeth, 45 degrees apart, run from 4.2 to 6 units from the centre, clear of the hub
        // with its radius of 2.5.
        for (int i = 0; i < 8; ++i) {
            const qreal a = i * M_PI / 4;
            p.drawLine(P(8 + 4.2 * std::cos(a), 8 + 4.2 * std::sin(a)), P(8 + 6 * std::cos(a), 8 + 6 * std::sin(a)));
        }
    } else if (glyph == "user") {
        p.drawEllipse(R(5.5, 2.5, 5, 5));
        p.drawArc(R(3, 9, 10, 9), 0, 180 * 16);
    } else if (glyph == "log") {
        p.drawRect(R(3.5, 2.5, 9, 11));
        for (int i = 0; i < 3; ++i)
            p.drawLine(P(5.5, 5.5 + 2.5 * i), P(10.5, 5.5 + 2.5 * i));
    } else if (glyph == "alarm") {
        QPainterPath bell;
        bell.moveTo(P(3, 12));
        bell.quadTo(P(5, 10), P(5, 7));
        // The negative sweep goes clockwise, from the left side over the top to the right, so the
        // dome joins the two flared sides.
        bell.arcTo(R(5, 3, 6, 7), 180, -180);
        bell.quadTo(P(11, 10), P(13, 12));
        bell.closeSubpath();
        p.drawPath(bell);
        p.drawLine(P(7, 13.5), P(9, 13.5));
    } else if (glyph == "play") {
        p.setBrush(fg);
        p.drawPolygon(QPolygonF() << P(5, 3) << P(13, 8) << P(5, 13));
    } else if (glyph == "pause") {
        p.setBrush(fg);
        p.drawRect(R(4, 3, 2.5, 10));
        p.drawRect(R(9.5, 3, 2.5, 10));
    } else if (glyph == "stop") {
        p.setBrush(fg);
        p.drawRect(R(4, 4, 8, 8));
    } else if (glyph == "fast" || glyph == "slow") {
        p.setBrush(fg);
        const qreal d = glyph == "fast" ? 1 : -1;
        for (int i = 0; i < 2; ++i) {
            // Two triangles side by side, starting at 4 and at 8 units; the sign of d decides
            // which way their tips point.
            const qreal x = 8 + (i == 0 ? -4 : 0);
            if (d > 0)
                p.drawPolygon(QPolygonF() << P(x, 4) << P(x + 4, 8) << P(x, 12));
            else
                p.drawPolygon(QPolygonF() << P(x + 4, 4) << P(x, 8) << P(x + 4, 12));
        }
    } else if (glyph == "nextframe" || glyph == "prevframe") {
        p.setBrush(fg);
        if (glyph == "nextframe") {
            p.drawPolygon(QPolygonF() << P(4, 4) << P(10, 8) << P(4, 12));
            p.drawRect(R(11, 4, 1.5, 8));
        } else {
            p.drawPolygon(QPolygonF() << P(12, 4) << P(6, 8) << P(12, 12));
            p.drawRect(R(3.5, 4, 1.5, 8));
        }
    } else if (glyph == "folder") {
        p.drawPolygon(QPolygonF() << P(2, 4) << P(6, 4) << P(7.5, 5.5) << P(14, 5.5) << P(14, 12) << P(2, 12));
        p.drawLine(P(2, 7.5), P(14, 7.5));
    } else if (glyph == "picture") {
        p.drawRect(R(2.5, 3.5, 11, 9));
        p.drawPolyline(QPolygonF() << P(3, 12) << P(7, 7) << P(10, 10) << P(12, 8) << P(13.5, 10));
        p.drawPoint(P(11, 5.5));
    } else if (glyph == "zoomin" || glyph == "zoomout") {
        p.drawEllipse(R(2.5, 2.5, 8, 8));
        p.drawLine(P(9.5, 9.5), P(13.5, 13.5));
        p.drawLine(P(4.5, 6.5), P(8.5, 6.5));
        if (glyph == "zoomin")
            p.drawLine(P(6.5, 4.5), P(6.5, 8.5));
    } else if (glyph == "ptz") {
        p.drawEllipse(R(3, 3, 10, 10));
        p.setBrush(fg);
        p.drawEllipse(R(6.5, 6.5, 3, 3));
    } else if (glyph == "skin") {
        p.drawEllipse(R(2.5, 2.5, 11, 11));
        p.setBrush(fg);
        // From twelve o'clock counter-clockwise through 180 degrees, which fills the left half.
        p.drawPie(R(2.5, 2.5, 11, 11), 90 * 16, 180 * 16);
    } else if (glyph == "plate") {
        p.drawRoundedRect(R(1.5, 5, 13, 6), u, u);
        p.drawLine(P(4, 8), P(12, 8));
    } else if (glyph == "face") {
        p.drawEllipse(R(3, 2.5, 10, 11));
        p.drawPoint(P(6.5, 7));
        p.drawPoint(P(9.5, 7));
        p.drawArc(R(6, 8, 4, 3), 200 * 16, 140 * 16);
    } else if (glyph == "warning") {
        p.drawPolygon(QPolygonF() << P(8, 2) << P(14.5, 13.5) << P(1.5, 13.5));
        p.drawLine(P(8, 6), P(8, 9.5));
        p.drawPoint(P(8, 11.5));
    } else if (glyph == "split") {
        const int n = label.toInt();
        // The label is a number of panes, and the grid drawn is square, so it may show more cells
        // than asked for. 6 gives 3 columns, cells of 4 units and lines at 2, 6, 10 and 14. Above
        // 36 it is 8 columns; a label that is no number reads as 0 and gives one cell.
        const int cols = n <= 1 ? 1 : n <= 4 ? 2 : n <= 9 ? 3 : n <= 16 ? 4 : n <= 25 ? 5 : n <= 36 ? 6 : 8;
        const qreal cell = 12.0 / cols;
        // Runs to cols inclusive, because n cells need n + 1 lines.
        for (int i = 0; i <= cols; ++i) {
            p.drawLine(P(2 + i * cell, 2), P(2 + i * cell, 14));
            p.drawLine(P(2, 2 + i * cell), P(14, 2 + i * cell));
        }
    } else if (glyph == "progress") {
        // The label is a step out of 16, and values outside 1 to 16 are clamped. The negative
        // sweep fills clockwise from the top: step 4 gives -4 * 360 = -1440 sixteenths, a quarter
        // of the circle.
        const int step = qBound(1, label.toInt(), 16);
        p.drawEllipse(R(2.5, 2.5, 11, 11));
        p.setBrush(fg);
        p.drawPie(R(2.5, 2.5, 11, 11), 90 * 16, -step * 360 * 16 / 16);
    } else if (glyph == "side") {
        // The label is the number of corners, kept within 3 to 8. The first corner is at the top,
        // since y grows downwards and the angle starts at -90 degrees: 4 gives a diamond with
        // corners (8, 2), (14, 8), (8, 14) and (2, 8).
        const int n = qBound(3, label.toInt(), 8);
        QPolygonF poly;
        for (int i = 0; i < n; ++i) {
            const qreal a = -M_PI / 2 + i * 2 * M_PI / n;
            poly << P(8 + 6 * std::cos(a), 8 + 6 * std::sin(a));
        }
        p.drawPolygon(poly);
    } else if (glyph == "rect") {
        // One to three nested squares; each step moves the corner in by 1.5 and takes 3 off the
        // side, so three of them have sides of 11, 8 and 5 units.
        const int n = qBound(1, label.toInt(), 3);
        for (int i = 0; i < n; ++i)
            p.drawRect(R(2.5 + i * 1.5, 2.5 + i * 1.5, 11 - i * 3, 11 - i * 3));
    } else if (glyph == "ban") {
        p.drawEllipse(R(2.5, 2.5, 11, 11));
        // "right" leaves out this stroke and "left" the other one; any other label draws the full
        // cross.
        if (label != "right")
            p.drawLine(P(4.5, 4.5), P(11.5, 11.5));
        if (label != "left")
            p.drawLine(P(11.5, 4.5), P(4.5, 11.5));
    } else if (glyph == "clear") {
        p.setPen(Qt::NoPen);
        p.setBrush(fg);
        p.drawEllipse(R(2, 2, 12, 12));
        // The cross needs a dark pen of its own, since fg would not show on a disc filled with fg.
        p.setPen(QPen(QColor(0x1b, 0x21, 0x28), 1.5 * u, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(P(5.5, 5.5), P(10.5, 10.5));
        p.drawLine(P(10.5, 5.5), P(5.5, 10.5));
    } else {
        // A picture with no glyph of its own: its initials.
        QFont f = p.font();
        f.setBold(true);
        // Keeps the letters at 6 pixels or more in tiny pictures.
        f.setPixelSize(int(std::max<qreal>(6, 7 * u)));
        p.setFont(f);
        // Two letters at most, although initials() may return more.
        p.drawText(r, Qt::AlignCenter, label.left(2));
    }
}

// Collects the capitals: "AddDevice" gives "AD". A name without capitals gives its first letter as
// a capital, and an empty name gives an empty string.
QString initials(const QString &base)
{
    QString out;
    for (const QChar c : base)
        if (c.isUpper())
            out += c;
    return out.isEmpty() ? base.left(1).toUpper() : out;
}

// Chooses among four styles, tested in this order: background, logo, tile, plain icon. The order
// matters, because a large background or logo would otherwise also pass as a tile. The path is
// used only for its folder and base name; nothing is read or written here.
QImage paintPicture(const QString &path, const QString &glyph, const QSize &size, const QString &label)
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it has to be cleared before painting on it.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QString name = QFileInfo(path).completeBaseName();
    QColor fg = stateColour(name, kInk);
    // Either side over 40 is enough, so the 40 x 40 picture of a keyset is still drawn as an icon.
    const bool tile = size.width() > 40 || size.height() > 40; // home and menu buttons
    const bool logo = path.contains("logos/") || glyph == "logo" || glyph == "background";
    if (glyph == "background") {
        QLinearGradient g(0, 0, 0, size.height());
        g.setColorAt(0, QColor(0x2a, 0x33, 0x3d));
        g.setColorAt(1, QColor(0x1b, 0x21, 0x28));
        p.fillRect(img.rect(), g);
        // The opacity is lowered after the gradient is laid down, so only the camera is faint.
        p.setOpacity(0.25);
        const qreal s = std::min(size.width(), size.height()) * 0.5;
        paintGlyph(p, QRectF((size.width() - s) / 2, (size.height() - s) / 2, s, s), "camera", kInk, QString());
        return img;
    }
    if (logo) {
        // The emblem is a circle as high as the picture, at its left end.
        const qreal s = size.height();
        QLinearGradient g(0, 0, s, s);
        g.setColorAt(0, kAccent);
        g.setColorAt(1, kAccent.darker(140));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawEllipse(QRectF(1, 1, s - 2, s - 2));
        p.setPen(QPen(QColor(0x1b, 0x21, 0x28), std::max<qreal>(1.5, s / 10)));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(s * 0.3, s * 0.3, s * 0.4, s * 0.4));
        // The word is added only if there is room beside the emblem: at 100 x 40 it starts at 44
        // and gets 56 pixels, while a square logo has the emblem alone.
        if (size.width() > size.height() * 1.5) {
            QFont f = p.font();
            f.setBold(true);
            f.setPixelSize(int(s * 0.55));
            p.setFont(f);
            p.setPen(kInk);
            p.drawText(QRectF(s + 4, 0, size.width() - s - 4, s), Qt::AlignVCenter | Qt::AlignLeft, "Torvin");
        }
        return img;
    }
    if (tile) {
        // The suffix of the name carries the button state: a pressed tile is lighter with an
        // accent border, a disabled one darker with a grey glyph.
        QColor back = name.endsWith("_press") ? kPanel.lighter(130) : kPanel;
        if (name.endsWith("_dis"))
            back = kPanel.darker(130);
        p.setPen(QPen(name.endsWith("_press") ? kAccent : back.lighter(130), 2));
        p.setBrush(back);
        p.drawRoundedRect(QRectF(1, 1, size.width() - 2, size.height() - 2), 8, 8);
        // The glyph takes 55 % of the shorter side, centred across and 6 pixels from the top. At
        // 100 x 80 that is 44 pixels starting at x = 28, which leaves the lower part of the tile
        // empty.
        const qreal s = std::min(size.width(), size.height()) * 0.55;
        paintGlyph(p, QRectF((size.width() - s) / 2, 6, s, s), glyph, name.endsWith("_dis") ? kGrey : kAccent, label);
        return img;
    }
    if (path.startsWith("buttons/") && size.width() >= 24) {
        // Icons of buttons and tabs: a soft tile behind the glyph.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 28));
        p.drawRoundedRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), size.width() / 5.0,
                          size.width() / 5.0);
        // On the soft tile the default colour is the accent instead of the ink, but a colour that
        // stands for a state still wins.
        fg = stateColour(name, kAccent);
    }
    paintGlyph(p, QRectF(0, 0, size.width(), size.height()), glyph, fg, label);
    return img;
}

// Paints the frames in grey and then uses each grey value as a palette index. Since the palette
// runs from the back colour to the fore colour, antialiased edges become proper mixtures without
// any colour matching.
QByteArray spinnerGif(int side, bool alarm)
{
    const QColor back(0x1e, 0x25, 0x2c);
    const QColor fore = alarm ? kRed : kAccent;
    QVector<QRgb> palette(256);
    for (int i = 0; i < 256; ++i) {
        // Index 0 is the back colour and 255 the fore colour. For the accent, index 128 has a red
        // of 30 + 210 * 128 / 255, cut to 135.
        const qreal t = i / 255.0;
        palette[i] =
            qRgb(int(back.red() + (fore.red() - back.red()) * t), int(back.green() + (fore.green() - back.green()) * t),
                 int(back.blue() + (fore.blue() - back.blue()) * t));
    }
    QList<QImage> frames;
    // The alarm blinks between two frames; the spinner has a frame for each of its 12 spokes, so
    // the last leads back into the first.
    const int count = alarm ? 2 : 12;
    for (int f = 0; f < count; ++f) {
        QImage grey(side, side, QImage::Format_Grayscale8);
        grey.fill(0);
        QPainter p(&grey);
        p.setRenderHint(QPainter::Antialiasing);
        if (alarm) {
            // White maps to the full fore colour and grey 90 to a dim one.
            paintGlyph(p, QRectF(0, 0, side, side), "alarm", f == 0 ? Qt::white : QColor(90, 90, 90), QString());
        } else {
            for (int i = 0; i < 12; ++i) {
                // Brightness rises from 40 to 255 around the ring. In frame 0 spoke 11 is the
                // brightest, in frame 1 it is spoke 0 and in frame 2 spoke 1, so the light moves
                // one spoke per frame. Adding 12 keeps the remainder from going negative.
                const int level = 40 + 215 * ((i - f + 12) % 12) / 11;
                const qreal a = i * 2 * M_PI / 12;
                const qreal r0 = side * 0.22, r1 = side * 0.42;
                p.setPen(QPen(QColor(level, level, level), side / 14.0, Qt::SolidLine, Qt::RoundCap));
                p.drawLine(QPointF(side / 2 + r0 * std::cos(a), side / 2 + r0 * std::sin(a)),
                           QPointF(side / 2 + r1 * std::cos(a), side / 2 + r1 * std::sin(a)));
            }
        }
        // The painter must be finished with the picture before its pixels are read.
        p.end();
        QImage indexed(side, side, QImage::Format_Indexed8);
        indexed.setColorTable(palette);
        // Both formats use one byte per pixel, so the grey values can be copied unchanged as
        // indexes. Going row by row leaves out any padding at the row ends.
        for (int y = 0; y < side; ++y)
            memcpy(indexed.scanLine(y), grey.constScanLine(y), size_t(side));
        frames << indexed;
    }
    // In hundredths of a second: the alarm changes every half second, and the spinner needs 12 * 8
    // = 96, about a second per turn.
    return GifWriter::write(frames, palette, alarm ? 50 : 8);
}

// "100x80" gives both sides, and "24" alone a square of 24. A part that is no number reads as 0
// and is raised to 1, so the size is not empty.
QSize parseSize(const QString &text)
{
    const QStringList wh = text.split('x');
    const int w = wh.value(0).toInt();
    const int h = wh.size() > 1 ? wh.value(1).toInt() : w;
    return QSize(std::max(1, w), std::max(1, h));
}

// The extension of the file decides the kind of picture. The relative path goes to paintPicture(),
// which takes style and state from it, so the folder given on the command line has no influence on
// the look. Returns false if the file cannot be opened or saved.
bool writePicture(const QString &file, const QString &relative, const QString &glyph, const QSize &size,
                  const QString &label)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    if (file.endsWith(".gif")) {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly))
            return false;
        // A GIF uses just the width, as it is square, and the glyph only to tell the alarm from
        // the spinner.
        out.write(spinnerGif(size.width(), glyph == "alarm"));
        return true;
    }
    QImage img = paintPicture(relative, glyph, size, label);
    if (file.endsWith(".bmp"))
        img = img.convertToFormat(QImage::Format_RGB32);
    return img.save(file);
}

} // namespace

// Reads the manifest line by line and goes on after a failure, so one run reports as many problems
// as it can. Returns 0 if everything was written, 1 if the manifest could not be read or something
// failed, and 2 for a wrong number of arguments.
int main(int argc, char **argv)
{
    // Painting text needs the font system, which exists only once the application object does.
    QGuiApplication app(argc, argv);
    if (argc != 4) {
        fprintf(stderr, "usage: torvin_skin_gen <manifest> <skin folder> <resource folder>\n");
        return 2;
    }
    QFile manifest(QString::fromLocal8Bit(argv[1]));
    if (!manifest.open(QIODevice::ReadOnly | QIODevice::Text)) {
        fprintf(stderr, "torvin_skin_gen: cannot read %s\n", argv[1]);
        return 1;
    }
    const QString skin = QString::fromLocal8Bit(argv[2]);
    const QString res = QString::fromLocal8Bit(argv[3]);
    QTextStream in(&manifest);
    int failures = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        // Several spaces in a row count as one separator. The line is not empty here, so there is
        // at least one field.
        const QStringList f = line.split(' ', Qt::SkipEmptyParts);
        if (f.first() == "keyset" && f.size() >= 4) {
            const QString base = f[1];
            const QString key = QFileInfo(base).fileName();
            // The negated result adds 1 for a picture that could not be written.
            failures += !writePicture(skin + "/" + base + ".png", base + ".png", f[2], QSize(40, 40), initials(key));
            // "keyset buttons/AddDevice plus 100x80" gives AddDevice.png at 40 x 40 and three
            // state pictures at 100 x 80. The suffix goes into the relative name too, because
            // paintPicture() reads the state from it.
            for (const char *state : {"_normal", "_press", "_dis"}) {
                const QString rel = base + state + ".png";
                failures += !writePicture(skin + "/" + rel, rel, f[2], parseSize(f[3]), initials(key));
            }
            continue;
        }
        // An ordinary line needs path, glyph and size. A shorter one is reported and counted, and
        // the rest of the manifest is still processed.
        if (f.size() < 3) {
            fprintf(stderr, "torvin_skin_gen: bad line: %s\n", qPrintable(line));
            ++failures;
            continue;
        }
        QString rel = f[0];
        QString root = skin;
        if (rel.startsWith("res:")) {
            // Drops the four characters of "res:", so the rest is relative to the resource folder.
            rel = rel.mid(4);
            root = res;
        }
        // An optional fourth field is the label, which glyphs such as "split", "progress" and
        // "side" read as a number. Without it the initials of the file name serve, for glyphs that
        // fall back to letters.
        const QString label = f.size() > 3 ? f[3] : initials(QFileInfo(rel).completeBaseName());
        failures += !writePicture(root + "/" + rel, rel, f[1], parseSize(f[2]), label);
    }
    return failures == 0 ? 0 : 1;
}
