#pragma once

#include <QDateTime>
#include <QFrame>

// The time scale of the time bar: one day at five zoom levels (24 h to
// 1.5 h across the usable width, always 12 label intervals), panned by
// whole pixels. It owns the mapping between local time and its pixels,
// which the rows under it share. GUI thread.
class CTimeAxle : public QFrame
{
    Q_OBJECT
public:
    static constexpr double WidestSpan = 86400;
    static constexpr double NarrowestSpan = 5400;

    explicit CTimeAxle(QWidget *parent);

    int xOfTime(QDateTime time) const;
    QDateTime timeAtX(int x) const;
    void pan(int dx);
    void zoomIn();
    void zoomOut();
    void setDate(const QDate &date);
    void updateScale(bool repaint);

    // Seconds for a distance of d pixels beyond d × seconds per pixel, so
    // that every whole tick interval counts exactly the tick seconds
    // although the tick spacing is rounded to whole pixels.
    double correction(double d) const;

    double usableWidth() const { return m_usableWidth; }
    double halfLabelWidth() const { return m_halfLabel; }
    int panOffset() const { return m_pan; }
    double centre() const { return m_centre; }
    int tickSpacing() const { return m_tickSpacing; }
    double secondsPerPixel() const { return m_secondsPerPixel; }
    double span() const { return m_span; }
    double tickSeconds() const { return m_tickSeconds; }
    QDateTime baseTime() const { return m_base; }
    QDateTime viewTime() const { return m_view; }
    // Where the label of the k-th tick from the centre label lies, and its
    // tick line.
    int labelX(int k) const;
    int tickX(int k) const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    double m_usableWidth = 0;
    double m_halfLabel = 0;
    int m_pan = 0;
    double m_centre = 0;
    int m_tickSpacing = 0;
    double m_secondsPerPixel = 0;
    QDateTime m_base;
    QDateTime m_view;
    double m_span = WidestSpan;
    double m_tickSeconds = WidestSpan / 12;
    double m_panRemainder = 0;
};
