/*
 * Measures how readable drawn text is by looking at pixels instead of at the palette.
 * sampleTexts() walks a window's widgets, picks those that draw text, and passes each one's
 * rectangle to sample(). That counts colours, takes the commonest as background and looks for the
 * strongest contrast with ratio(). describe() turns a result into a line of text and marks those
 * below the needed ratio.
 */
#include "ContrastProbe.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

// Turns a 0 to 255 sRGB channel into linear light from 0 to 1. Dark values use the straight part
// of the curve: 10 / 255 = 0.0392 still does, 11 / 255 = 0.0431 takes the power.
double linear(double channel)
{
    const double c = channel / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

bool showsOwnText(const QWidget *w)
{
    if (const auto *label = qobject_cast<const QLabel *>(w))
        return !label->text().trimmed().isEmpty() && label->pixmap().isNull();
    if (const auto *button = qobject_cast<const QAbstractButton *>(w)) {
        if (button->text().trimmed().isEmpty())
            return false;
        // Check and radio boxes are accepted before the icon test, so one with an icon still
        // counts.
        if (qobject_cast<const QCheckBox *>(w) || qobject_cast<const QRadioButton *>(w))
            return true;
        if (const auto *tool = qobject_cast<const QToolButton *>(w))
            return tool->toolButtonStyle() != Qt::ToolButtonIconOnly && button->icon().isNull();
        return button->icon().isNull();
    }
    return false;
}

QString nameOf(const QWidget *w, const QString &text)
{
    const QString kind = QString::fromLatin1(w->metaObject()->className());
    return QStringLiteral("%1 \"%2\"").arg(kind, text.left(32));
}

QString textOf(const QWidget *w)
{
    if (const auto *label = qobject_cast<const QLabel *>(w))
        return label->text();
    if (const auto *button = qobject_cast<const QAbstractButton *>(w))
        return button->text();
    return QString();
}

} // namespace

double ContrastProbe::relativeLuminance(const QColor &c)
{
    return 0.2126 * linear(c.red()) + 0.7152 * linear(c.green()) + 0.0722 * linear(c.blue());
}

double ContrastProbe::ratio(const QColor &a, const QColor &b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter. White on
    // black gives 1.05 / 0.05 = 21, equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

ContrastProbe::Sample ContrastProbe::sample(const QImage &picture, const QRect &rect, const QString &name)
{
    Sample s;
    s.name = name;
    s.rect = rect.intersected(picture.rect());
    // A rectangle wholly outside the picture returns the defaults: ratio 1 and invalid colours.
    if (s.rect.isEmpty())
        return s;
    QHash<QRgb, int> counts;
    for (int y = s.rect.top(); y <= s.rect.bottom(); ++y)
        for (int x = s.rect.left(); x <= s.rect.right(); ++x)
            ++counts[picture.pixel(x, y) | 0xff000000u];
    QRgb back = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            back = it.key();
        }
    }
    s.background = QColor::fromRgb(back);
    s.text = s.background;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() < 2)
            continue;
        const QColor c = QColor::fromRgb(it.key());
        const double r = ratio(c, s.background);
        // The ratio starts at 1 and the background compared with itself is also 1, so a flat area
        // keeps text equal to background.
        if (r > s.ratio) {
            s.ratio = r;
            s.text = c;
        }
    }
    return s;
}

QList<ContrastProbe::Sample> ContrastProbe::sampleTexts(const QImage &picture, const QWidget *window,
                                                        const QPoint &origin)
{
    QList<Sample> samples;
    if (!window || !window->isVisible())
        return samples;
    auto add = [&](const QWidget *w, const QRect &local, const QString &name) {
        // Goes through screen coordinates to the picture: a corner at (110, 60) on the screen with
        // origin (100, 50) lands on pixel (10, 10).
        const QRect global(w->mapToGlobal(local.topLeft()), local.size());
        Sample s = sample(picture, global.translated(-origin), name);
        const QFont font = w->font();
        // A font set in pixels has no point size, so it is converted at 96 dpi: 24 pixels become
        // 18 points and count as large text.
        const qreal points = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 0.75;
        if (points >= 18 || (font.bold() && points >= 14))
            s.needed = LargeTextRatio;
        samples << s;
    };
    if (const auto *menu = qobject_cast<const QMenu *>(window)) {
        // Menu entries are actions, not child widgets, so their rectangles come from the menu.
        for (QAction *a : menu->actions())
            if (a->isVisible() && !a->isSeparator() && !a->text().isEmpty())
                add(menu, menu->actionGeometry(a), QStringLiteral("QMenu \"%1\"").arg(a->text().left(32)));
        return samples;
    }
    // findChildren() returns descendants only, so the window itself is added first.
    QList<const QWidget *> widgets{window};
    for (const QWidget *w : window->findChildren<QWidget *>())
        widgets << w;
    for (const QWidget *w : widgets) {
        if (!w->isVisible() || w->width() < 4 || w->height() < 4)
            continue;
        if (const auto *group = qobject_cast<const QGroupBox *>(w)) {
            // Only the title strip is sampled; the widgets inside the group are in the list
            // themselves.
            if (!group->title().isEmpty())
                add(w, QRect(0, 0, w->width(), w->fontMetrics().height() + 2), nameOf(w, group->title()));
            continue;
        }
        if (showsOwnText(w))
            add(w, w->contentsRect(), nameOf(w, textOf(w)));
    }
    return samples;
}

QString ContrastProbe::describe(const Sample &s)
{
    return QStringLiteral("%1: %2 (text %3 on %4)%5")
        .arg(s.name)
        .arg(s.ratio, 0, 'f', 2)
        .arg(s.text.name(), s.background.name(),
             s.ratio < s.needed ? QStringLiteral("  BELOW %1").arg(s.needed) : QString());
}
