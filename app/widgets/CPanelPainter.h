#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPalette>
#include <QRect>

class QBitmap;
class QPainter;
class QPainterPath;
class QStyleOption;

// Painting routines for panel-style widgets: panel colours derived from one
// base colour, cached gradient bars, arrows, icons with a soft shadow,
// nine-slice drawing and tinting. GUI thread only (Qt's pixmap cache).
class CPanelPainter
{
public:
    CPanelPainter() = delete;

    static qreal buttonFontPointSize();
    static QColor blendColors(const QColor &a, const QColor &b, int percent);
    static QColor panelForeground(bool light);
    static QPalette panelPalette(const QPalette &palette);
    static QColor panelBase(bool light);
    static QColor panelLight(bool light);
    static QColor panelDark(bool light);
    static QColor panelEdge(bool light);
    static void setPanelBase(const QColor &color);

    static void paintSideBar(QPainter *painter, const QRect &span, const QRect &clip, bool light);
    static void paintHeaderBar(QPainter *painter, const QRect &span, const QRect &clip, bool light);
    static void paintMenuBar(QPainter *painter, const QRect &span, const QRect &clip);
    static void paintArrow(int element, QPainter *painter, const QStyleOption *option);
    static void paintShadowedIcon(const QIcon &icon, const QRect &rect, QPainter *painter, QIcon::Mode mode, int radius,
                                  const QColor &shadow, const QPoint &offset);
    static void paintNineSlice(const QImage &image, QPainter *painter, const QRect &target, int left, int top,
                               int right, int bottom);
    static void recolorImage(QImage &image, const QColor &tint);
    // Window masks of frameless windows: the area inside the path, or inside
    // a rectangle of that size with corners of that radius, antialiased.
    static QBitmap pathMask(const QSize &size, const QPainterPath &path);
    static QBitmap roundedMask(const QSize &size, qreal radius);
    // The login dialogs' title band: a 55-pixel gradient of the skin's
    // login title colours, a 3-pixel line below it and the title centred in
    // bold 11 points.
    static void paintLoginTitle(QPainter *painter, int width, const QString &title);

    static constexpr int kHeaderBarHeight = 24;
};
