/*
 * Declares the row widget of the time bar, which keeps its data as times and leaves the pixels to
 * a CTimeAxle. CTimePanel hands it the axle and its row number when the row is made, and reads the
 * number back to report which row was clicked.
 */
#pragma once

#include <QColor>
#include <QDateTime>
#include <QFrame>
#include <QList>

class CTimeAxle;

// The timeline of one time-bar row: its record segments, highlights and
// play cursor, placed by the bar's shared scale. GUI thread.
class CTimePanelItem : public QFrame
{
    Q_OBJECT
public:
    struct Segment
    {
        QDateTime start;
        QDateTime end;
        QColor colour;
    };

    CTimePanelItem();

    void setAxle(CTimeAxle *axle) { m_axle = axle; }
    void setRow(int row) { m_row = row; }
    int row() const { return m_row; }

    void addTime(const QDateTime &start, const QDateTime &end, const QColor &colour);
    void addHighlight(const QDateTime &start, const QDateTime &end);
    void setCurrentTime(const QDateTime &time);
    void clear();
    void clearHighlight();

    const QList<Segment> &segments() const { return m_segments; }
    const QList<Segment> &highlights() const { return m_highlights; }
    QDateTime currentTime() const { return m_cursor; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintBand(QPainter &painter, const Segment &segment);

    QList<Segment> m_segments;
    QList<Segment> m_highlights;
    // Null at first and after clear(); paintEvent then gives it a time of day without a date.
    QDateTime m_cursor;
    // Not owned, and it has to live as long as this row paints. While it is null, no bands or
    // cursor are drawn.
    CTimeAxle *m_axle = nullptr;
    int m_row = 0;
    QColor m_cursorColour = Qt::red;
};
