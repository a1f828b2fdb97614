#pragma once

#include <QList>
#include <QMap>
#include <QPixmap>
#include <QPoint>
#include <QWidget>

class QGraphicsWidget;
class QToolButton;

// The overview in the e-map view's corner: the map picture reduced, a green
// frame for the part the view shows and red dots for the markers. A click
// or drag in it moves the view. Folds to a 15 x 15 button. GUI thread only.
class CThumbnail : public QWidget
{
    Q_OBJECT
public:
    explicit CThumbnail(QWidget *parent = nullptr);

    void setItems(const QMap<QString, QGraphicsWidget *> &items);
    void setMapPixmap(const QPixmap &picture);
    void setRatio(double ratio);
    QPoint toThumbnailPoint(QPoint picturePoint) const;

    int thumbWidth() const { return m_width; }
    int thumbHeight() const { return m_height; }
    double zoom() const { return m_zoom; }
    double scaleX() const { return m_scaleX; }
    double scaleY() const { return m_scaleY; }
    QPoint offset() const { return m_offset; }
    // The corners of the view frame, relative to the offset.
    const QPoint *frame() const { return m_rect; }
    QList<QPoint> markerPoints() const { return m_points; }
    QToolButton *toggleButton() const { return m_toggle; }
    bool hasPicture() const { return !m_picture.isNull(); }

signals:
    void translateto(const QPoint &pos);

public slots:
    void scaled(double zoom);
    void translate(int x, int y);
    void translate(const QPoint &pos) { translate(pos.x(), pos.y()); }
    void showHide(bool shown);
    void updateItems(QMap<QString, QGraphicsWidget *> &items);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void resetThumbnail();
    void askCentre(QPoint thumbnailPoint);

    int m_width = 200;
    int m_height = 150;
    QPixmap m_picture;
    double m_zoom = 1.0;
    double m_scaleX = 1.0;
    double m_scaleY = 1.0;
    QPoint m_offset;
    QPoint m_rect[4];
    QList<QPoint> m_points;
    QToolButton *m_toggle = nullptr;
};
