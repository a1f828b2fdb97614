#include "CPanelPainter.h"

#include "CSkinManager.h"

#include <QApplication>
#include <QBitmap>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>
#include <algorithm>
#include <cmath>

QT_BEGIN_NAMESPACE
// Qt's own blur, used by the drop shadow of the icons.
extern Q_WIDGETS_EXPORT void qt_blurImage(QPainter *p, QImage &blurImage, qreal radius, bool quality, bool alphaOnly,
                                          int transposed = 0);
QT_END_NAMESPACE

namespace {

QColor g_base;
QColor g_requested;

int clamp255(double v)
{
    return std::clamp(int(v), 0, 255);
}

QColor withHsv(const QColor &c, double saturation, double value)
{
    QColor r;
    r.setHsv(c.hsvHue(), clamp255(saturation), clamp255(value), 255);
    return r;
}

// Paints a bar through Qt's pixmap cache: the clip rectangle's picture is
// drawn once per key and reused.
template <typename Paint> void cachedBar(QPainter *painter, const QRect &clip, const QString &key, Paint paint)
{
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        pixmap = QPixmap(clip.size());
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        paint(&p, QRect(QPoint(0, 0), clip.size()));
        p.end();
        QPixmapCache::insert(key, pixmap);
    }
    painter->drawPixmap(clip.topLeft(), pixmap);
}

} // namespace

qreal CPanelPainter::buttonFontPointSize()
{
    return 10.0;
}

QColor CPanelPainter::blendColors(const QColor &a, const QColor &b, int percent)
{
    const int inv = 100 - percent;
    return QColor(percent * a.red() / 100 + b.red() * inv / 100, percent * a.green() / 100 + b.green() * inv / 100,
                  percent * a.blue() / 100 + b.blue() * inv / 100, a.alpha());
}

QColor CPanelPainter::panelForeground(bool light)
{
    return light ? QColor(Qt::black) : QColor(Qt::white);
}

QPalette CPanelPainter::panelPalette(const QPalette &palette)
{
    QPalette p = palette;
    const QColor white(Qt::white);
    p.setColor(QPalette::Active, QPalette::Text, white);
    p.setColor(QPalette::Active, QPalette::WindowText, white);
    p.setColor(QPalette::Inactive, QPalette::Text, white.darker(200));
    p.setColor(QPalette::Inactive, QPalette::WindowText, white.darker(200));
    return p;
}

QColor CPanelPainter::panelBase(bool light)
{
    return light ? g_base.lighter(230) : g_base;
}

QColor CPanelPainter::panelLight(bool light)
{
    const QColor b = panelBase(light);
    return withHsv(b, b.hsvSaturation(), b.value() * (light ? 1.06 : 1.16));
}

QColor CPanelPainter::panelDark(bool light)
{
    const QColor b = panelBase(light);
    return withHsv(b, b.hsvSaturation() * 1.1, b.value() * 0.7);
}

QColor CPanelPainter::panelEdge(bool light)
{
    const QColor b = panelBase(light);
    return withHsv(b, b.hsvSaturation(), b.value() / 2.0);
}

void CPanelPainter::setPanelBase(const QColor &color)
{
    g_requested = color;
    QColor derived;
    derived.setHsv(color.hsvHue(), int(color.hsvSaturation() * 0.7), 64 + color.value() / 3);
    if (derived.isValid() && derived != g_base) {
        g_base = derived;
        for (QWidget *w : QApplication::topLevelWidgets())
            w->update();
    }
}

void CPanelPainter::paintSideBar(QPainter *painter, const QRect &span, const QRect &clip, bool light)
{
    const QString key = QString::asprintf("mh_vertical %d %d %d %d %d", span.width(), span.height(), clip.width(),
                                          clip.height(), int(panelBase(light).rgb()));
    cachedBar(painter, clip, key, [&](QPainter *p, const QRect &r) {
        const QRect s = span.translated(-clip.topLeft());
        QLinearGradient g(s.topRight(), s.topLeft());
        g.setColorAt(0, panelLight(light).lighter(117));
        g.setColorAt(1, panelDark(light).darker(109));
        p->fillRect(r, g);
        p->setPen(QColor(255, 255, 255, 80));
        p->drawLine(r.topRight() - QPoint(1, 0), r.bottomRight() - QPoint(1, 0));
        p->setPen(QColor(0, 0, 0, 90));
        p->drawLine(r.topLeft(), r.bottomLeft());
    });
}

void CPanelPainter::paintHeaderBar(QPainter *painter, const QRect &span, const QRect &clip, bool light)
{
    const QString key = QString::asprintf("mh_horizontal %d %d %d %d %d %d", span.width(), span.height(), clip.width(),
                                          clip.height(), int(panelBase(light).rgb()), span.x());
    cachedBar(painter, clip, key, [&](QPainter *p, const QRect &r) {
        QLinearGradient down(r.topLeft(), r.bottomLeft());
        if (light) {
            down.setColorAt(0, QColor(240, 240, 240));
            down.setColorAt(1, QColor(207, 207, 207));
            p->fillRect(r, down);
            return;
        }
        down.setColorAt(0, panelLight(false).lighter(120));
        if (r.height() == kHeaderBarHeight) {
            down.setColorAt(0.4, panelLight(false));
            down.setColorAt(0.401, panelBase(false));
        }
        down.setColorAt(1, panelDark(false));
        p->fillRect(r, down);
        const QRect s = span.translated(-clip.topLeft());
        QLinearGradient across(s.topLeft(), s.topRight());
        across.setColorAt(0, QColor(0, 0, 0, 30));
        QColor mid = panelLight(false).lighter(130);
        mid.setAlpha(100);
        across.setColorAt(0.7, mid);
        across.setColorAt(1, QColor(0, 0, 0, 40));
        p->fillRect(r, across);
    });
}

void CPanelPainter::paintMenuBar(QPainter *painter, const QRect &span, const QRect &clip)
{
    const QString key = QString::asprintf("mh_menu %d %d %d %d %d", span.width(), span.height(), clip.width(),
                                          clip.height(), int(panelBase(false).rgb()));
    cachedBar(painter, clip, key, [&](QPainter *p, const QRect &r) {
        const QColor menu = blendColors(panelBase(false), QColor(244, 244, 244), 25);
        const QRect s = span.translated(-clip.topLeft());
        QLinearGradient g(s.topLeft(), s.bottomLeft());
        g.setColorAt(0, menu.lighter(112));
        g.setColorAt(1, menu);
        p->fillRect(r, g);
    });
}

void CPanelPainter::paintArrow(int element, QPainter *painter, const QStyleOption *option)
{
    const QRect r = option->rect;
    if (r.width() <= 1 || r.height() <= 1)
        return;
    const int size = std::min(r.width(), r.height());
    const QString key = QString::asprintf("arrow-%s-%d-%d-%d-%lld", "$qt_ia", uint(option->state), element, size,
                                          option->palette.cacheKey());
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        const int w = 2 * (size / 2);
        const int pad = size / 5;
        QImage image(w, w, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(0.5, 0.5);
        QPolygon triangle;
        switch (element) {
        case QStyle::PE_IndicatorArrowDown:
            triangle << QPoint(pad, w / 2) << QPoint(w / 2, w - pad) << QPoint(w - pad, w / 2);
            break;
        case QStyle::PE_IndicatorArrowLeft:
            triangle << QPoint(pad, w / 2) << QPoint(w / 2, pad) << QPoint(w / 2, w - pad);
            break;
        case QStyle::PE_IndicatorArrowRight:
            triangle << QPoint(w - pad, w / 2) << QPoint(w / 2, pad) << QPoint(w / 2, w - pad);
            break;
        case QStyle::PE_IndicatorArrowUp:
        default:
            triangle << QPoint(pad, w / 2) << QPoint(w / 2, pad) << QPoint(w - pad, w / 2);
            break;
        }
        if (option->state & QStyle::State_Sunken) {
            const QStyle *style = QApplication::style();
            triangle.translate(style->pixelMetric(QStyle::PM_ButtonShiftHorizontal),
                               style->pixelMetric(QStyle::PM_ButtonShiftVertical));
        }
        const QPoint centre = triangle.boundingRect().center();
        triangle.translate(w / 2 - centre.x() - 1, w / 2 - centre.y() - 1);
        p.setPen(Qt::NoPen);
        if (option->state & QStyle::State_Enabled) {
            p.setBrush(QColor(0, 0, 0, 100));
            p.drawPolygon(triangle.translated(0, 1));
            p.setBrush(QColor(255, 255, 255, 210));
            p.drawPolygon(triangle);
        } else {
            p.setBrush(option->palette.mid());
            p.drawPolygon(triangle);
        }
        p.end();
        pixmap = QPixmap::fromImage(image);
        QPixmapCache::insert(key, pixmap);
    }
    const QRect at(r.x() + (r.width() - pixmap.width()) / 2, r.y() + (r.height() - pixmap.height()) / 2, pixmap.width(),
                   pixmap.height());
    painter->drawPixmap(at, pixmap);
}

void CPanelPainter::paintShadowedIcon(const QIcon &icon, const QRect &rect, QPainter *painter, QIcon::Mode mode,
                                      int radius, const QColor &shadow, const QPoint &offset)
{
    const QString key = QStringLiteral("icon %0 %1 %2").arg(icon.cacheKey()).arg(int(mode)).arg(rect.height());
    QPixmap cached;
    if (!QPixmapCache::find(key, &cached)) {
        QPixmap px = icon.pixmap(rect.size());
        if (mode == QIcon::Disabled) {
            QImage im = px.toImage().convertToFormat(QImage::Format_ARGB32);
            for (int y = 0; y < im.height(); ++y) {
                auto *line = reinterpret_cast<QRgb *>(im.scanLine(y));
                for (int x = 0; x < im.width(); ++x) {
                    const int grey = qGray(line[x]);
                    line[x] = qRgba(grey, grey, grey, qAlpha(line[x]));
                }
            }
            px = QPixmap::fromImage(im);
        }
        cached = QPixmap(px.size() + QSize(2 * radius, 2 * radius));
        cached.fill(Qt::transparent);
        QPainter cp(&cached);
        QImage shadowImage(px.width() + 2 * radius, px.height() + 2 * radius + 1, QImage::Format_ARGB32_Premultiplied);
        shadowImage.fill(Qt::transparent);
        {
            QPainter sp(&shadowImage);
            sp.drawPixmap(radius, radius, px);
        }
        {
            QImage blurred(shadowImage.size(), QImage::Format_ARGB32_Premultiplied);
            blurred.fill(Qt::transparent);
            QPainter bp(&blurred);
            qt_blurImage(&bp, shadowImage, radius, false, true);
            bp.end();
            shadowImage = blurred;
        }
        {
            QPainter sp(&shadowImage);
            sp.setCompositionMode(QPainter::CompositionMode_SourceIn);
            sp.fillRect(shadowImage.rect(), shadow);
            sp.fillRect(shadowImage.rect(), shadow);
        }
        cp.drawImage(cached.rect(), shadowImage);
        cp.drawPixmap(QPoint(radius, radius) + offset, px);
        cp.end();
        QPixmapCache::insert(key, cached);
    }
    QRect target = cached.rect();
    target.moveCenter(rect.center());
    painter->drawPixmap(target.topLeft() - offset, cached);
}

void CPanelPainter::paintNineSlice(const QImage &image, QPainter *painter, const QRect &target, int l, int t, int r,
                                   int b)
{
    const int W = image.width(), H = image.height();
    const int x = target.x(), y = target.y(), tw = target.width(), th = target.height();
    if (t > 0) {
        painter->drawImage(QRect(x + l, y, tw - r - l, t), image, QRect(l, 0, W - r - l, t));
        if (l > 0)
            painter->drawImage(QRect(x, y, l, t), image, QRect(0, 0, l, t));
        if (r > 0)
            painter->drawImage(QRect(x + tw - r, y, r, t), image, QRect(W - r, 0, r, t));
    }
    if (l > 0)
        painter->drawImage(QRect(x, y + t, l, th - t - b), image, QRect(0, t, l, H - t - b));
    painter->drawImage(QRect(x + l, y + t, tw - r - l, th - b - t), image, QRect(l, t, W - r - l, H - b - t));
    if (r > 0)
        painter->drawImage(QRect(x + tw - r, y + t, r, th - t - b), image, QRect(W - r, t, r, H - t - b));
    if (b > 0) {
        painter->drawImage(QRect(x + l, y + th - b, tw - r - l, b), image, QRect(l, H - b, W - l - r, b));
        if (l > 0)
            painter->drawImage(QRect(x, y + th - b, l, b), image, QRect(0, H - b, l, b));
        if (r > 0)
            painter->drawImage(QRect(x + tw - r, y + th - b, r, b), image, QRect(W - r, H - b, r, b));
    }
}

void CPanelPainter::recolorImage(QImage &image, const QColor &tint)
{
    const int hue = tint.hslHue();
    const int saturation = tint.hslSaturation();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor px = image.pixelColor(x, y);
            if (px.alpha() <= 0)
                continue;
            image.setPixelColor(x, y, QColor::fromHsl(hue, saturation, px.lightness(), px.alpha()));
        }
    }
}

QBitmap CPanelPainter::pathMask(const QSize &size, const QPainterPath &path)
{
    QBitmap mask(size);
    mask.clear();
    QPainter p(&mask);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(path, Qt::color1);
    p.end();
    return mask;
}

QBitmap CPanelPainter::roundedMask(const QSize &size, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), radius, radius);
    return pathMask(size, path);
}

void CPanelPainter::paintLoginTitle(QPainter *painter, int width, const QString &title)
{
    QLinearGradient gradient(0, 0, 0, 65);
    gradient.setColorAt(0, CSkinManager::getColor(19));
    gradient.setColorAt(1, CSkinManager::getColor(20));
    painter->setOpacity(1);
    painter->fillRect(QRect(0, 0, width, 55), gradient);
    painter->fillRect(QRect(0, 55, width, 3), CSkinManager::getColor(21));
    QFont font = painter->font();
    font.setPointSize(11);
    font.setBold(true);
    painter->setFont(font);
    // Black on a light band; on the dark bands of the shipped skins black
    // could not be read, so the title takes the colour that stands out.
    const QColor middle = blendColors(CSkinManager::getColor(19), CSkinManager::getColor(20), 50);
    painter->setPen(panelForeground(middle.lightness() > 128));
    painter->drawText(QRect(0, 0, width, 55), Qt::AlignCenter, title);
}
