#pragma once

#include <QLabel>
#include <QPixmap>
#include <QPointF>

// The picture of an area dialog: the channel's snapshot at the label's size
// with the detection area over it as a red rectangle, and a new rectangle
// dragged with the left button. The area is kept in 1/8192 of the picture's
// width (x, width) and height (y, height); width and height are signed, so
// a rectangle dragged to the upper left keeps its direction.
class CDetectAreaLabel : public QLabel
{
    Q_OBJECT
public:
    struct Area
    {
        int x = 0, y = 0, width = 0, height = 0;
        bool operator==(const Area &o) const { return x == o.x && y == o.y && width == o.width && height == o.height; }
    };
    // A drag shorter than this in both directions is a click.
    static constexpr int MinimumDrag = 5;

    explicit CDetectAreaLabel(QWidget *parent = nullptr);

    // The snapshot; false (and no picture) when the file cannot be read or
    // has no width or height.
    bool setPicture(const QString &path);
    bool hasPicture() const { return !m_picture.isNull(); }
    // Fixes the label at that width and the height that keeps the picture's
    // proportions (nothing without a picture).
    void fitPictureToWidth(int width);
    QSize pictureSize() const { return m_picture.size(); }

    void setArea(const Area &area);
    const Area &area() const { return m_area; }
    // The area's corners on the label, (x, y) and (x + width, y + height).
    QPointF corner1() const;
    QPointF corner2() const;
    // Whether a drag runs now.
    bool dragging() const { return m_dragging; }

    // Label pixels to the area and back, over a label of that size.
    static Area toArea(const QPointF &c1, const QPointF &c2, const QSize &size);
    static void toCorners(const Area &a, const QSize &size, QPointF *c1, QPointF *c2);

signals:
    // A drag replaced the area.
    void areaDrawn();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QPointF clampToWindow(const QPointF &p) const;

    Area m_area;
    QPixmap m_picture;
    // The picture at the label's size, made again only when either changes.
    QPixmap m_scaled;
    bool m_dragging = false;
    bool m_moved = false;
    QPointF m_start, m_end;
};
