#pragma once

#include "LprRecords.h"

#include <QLabel>
#include <QPixmap>
#include <QPointF>
#include <QSize>

// The snapshot of a licence-plate camera with its plate detection area (a
// red rectangle) and plate line (a dashed yellow line across the area) over
// it, both edited with the mouse, and two blue boxes standing on the line
// that show the largest and the smallest plate expected. Positions are kept
// in exact label pixels, so an area that was not moved is stored back in the
// units it was read in.
class CLabelPlateArea : public QLabel
{
    Q_OBJECT
public:
    enum PlateMoveDirection
    {
        PlateMoveDirection_None = 0,
        PlateMoveDirection_Left = 2,
        PlateMoveDirection_Right = 3,
        PlateMoveDirection_Top = 4,
        PlateMoveDirection_Bottom = 5,
        PlateMoveDirection_TopLeft = 6,
        PlateMoveDirection_BottomLeft = 7,
        PlateMoveDirection_TopRight = 8,
        PlateMoveDirection_BottomRight = 9,
        PlateMoveDirection_InLine = 10
    };
    static constexpr int ReferenceWidth = 1280;

    explicit CLabelPlateArea(QWidget *parent = nullptr);

    // Loads the record's area, line and plate widths and the snapshot; the
    // label keeps its width and takes the snapshot's proportions. false (and
    // nothing loaded) without a record; a snapshot that cannot be read or has
    // no width or height leaves the label's size as it was.
    bool setPlateAreaConfig(const LprPlateAreaRecord *record, const QString &picturePath);
    // The area and the line in picture units into record (offsets 16 to 47);
    // nothing else of it changes.
    void getPlateAreaConfig(LprPlateAreaRecord *record);

    // Shapes in label pixels.
    QRectF area() const { return QRectF(m_areaTopLeft, m_areaBottomRight); }
    QPointF lineFirst() const { return m_lineFirst; }
    QPointF lineSecond() const { return m_lineSecond; }
    QSize largestPlate() const { return m_maxPlate; }
    QSize smallestPlate() const { return m_minPlate; }
    QRectF largestPlateBox() const { return QRectF(m_maxTopLeft, m_maxBottomRight); }
    int activePart() const { return m_active; }
    bool dragging() const { return m_dragging; }
    bool hasPicture() const { return !m_picture.isNull(); }

    // The part of the drawing at a point (a PlateMoveDirection).
    int hitTest(const QPointF &p) const;
    static Qt::CursorShape cursorFor(int part);
    // The size of a plate of that width (reference pixels) on a label of
    // that width: three times as wide as high.
    static QSize plateSize(int plateWidth, int labelWidth);

public slots:
    void onSetMaxOrMinPlateSize(int maxWidth, int minWidth);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void layShapesFromRecord();
    void placePlateBoxes();
    bool dragStep(const QPointF &delta);

    LprPlateAreaRecord m_record;
    QPointF m_current, m_last;
    bool m_dragging = false;
    int m_active = PlateMoveDirection_None;
    QString m_picturePath;
    QPixmap m_picture;
    QPointF m_areaTopLeft, m_areaBottomRight, m_lineFirst, m_lineSecond;
    QPointF m_maxTopLeft, m_maxBottomRight, m_minTopLeft, m_minBottomRight;
    QSize m_maxPlate, m_minPlate;
};
