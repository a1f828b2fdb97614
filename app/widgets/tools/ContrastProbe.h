#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

class QWidget;

// Readability of text as it was drawn: the contrast ratio (WCAG 2 relative
// luminance, 1 to 21) between the background of a spot of a picture and the
// colour that stands out most from it there, the core of the glyphs.
class ContrastProbe
{
public:
    ContrastProbe() = delete;

    struct Sample
    {
        QString name;
        QRect rect; // in the picture
        QColor background;
        QColor text;
        double ratio = 1;
        double needed = MinimumRatio; // what this text's size asks for
    };

    // WCAG text needs at least this against its background.
    static constexpr double MinimumRatio = 4.5;
    // Large text (18 pt, or 14 pt bold) reads at a lower contrast.
    static constexpr double LargeTextRatio = 3.0;

    static double relativeLuminance(const QColor &c);
    static double ratio(const QColor &a, const QColor &b);

    // The most frequent colour of the rectangle is the background; the text
    // colour is the one furthest from it in luminance that covers at least
    // two pixels (one stray pixel is no glyph).
    static Sample sample(const QImage &picture, const QRect &rect, const QString &name);

    // One sample per visible widget of the window that shows text of its own
    // (labels, buttons without icons, check and radio boxes, group titles,
    // menu entries, item views' headers), rectangles in screen coordinates
    // offset by origin into the picture.
    static QList<Sample> sampleTexts(const QImage &picture, const QWidget *window, const QPoint &origin = QPoint());

    // Text samples of sampleTexts() carry the ratio their widget's font needs.
    // "name: ratio (text #rrggbb on #rrggbb)" per sample.
    static QString describe(const Sample &s);
};
