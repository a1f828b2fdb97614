#pragma once

#include <QGraphicsWidget>
#include <QList>
#include <QPointF>
#include <QRgb>

class EResizeFocus;
class QGraphicsRectItem;
struct DecoderPreProgramWnd;

// One decoder on the TV wall: a coloured rectangle with the decoder's name,
// moved and resized through a rubber band while editable. It shows a window
// of the current scheme and writes the new rectangle into it on release.
class CDecoderItem : public QGraphicsWidget
{
    Q_OBJECT
public:
    static constexpr int Type = UserType + 100;
    // The wall's size and the smallest inner rectangle of a resize.
    static constexpr int WallWidth = 2000;
    static constexpr int WallHeight = 1000;
    static constexpr double MinInner = 20.0;
    static constexpr QRgb OnlineColour = 0xff3187c2;  // rgb(49, 135, 194)
    static constexpr QRgb OfflineColour = 0xff7f7f7f; // rgb(127, 127, 127)

    explicit CDecoderItem(QGraphicsItem *parent = nullptr);
    explicit CDecoderItem(const QString &name, QGraphicsItem *parent = nullptr);

    virtual QStringList mimeTypes() const;

    void setWndInfo(DecoderPreProgramWnd *window);
    void setEditable(bool editable) { m_editable = editable; }
    void setBackColor(QRgb colour) { m_fill = colour; }

    DecoderPreProgramWnd *window() const { return m_window; }
    bool isEditable() const { return m_editable; }
    QRgb backColor() const { return m_fill; }
    QString name() const { return m_name; }
    double width() const { return m_width; }
    double height() const { return m_height; }
    const QList<EResizeFocus *> &handles() const { return m_handles; }
    QGraphicsRectItem *rubberBand() const { return m_rubberBand; }

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    int type() const override { return Type; }

signals:
    void doubleClicked(long device);
    void rightClicked(long device);

protected:
    void dragEnterEvent(QGraphicsSceneDragDropEvent *event) override;
    void dropEvent(QGraphicsSceneDragDropEvent *event) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;

private:
    enum DragMode
    {
        Move = 0,
        Resize = 1
    };

    void setSize(double width, double height);
    QRectF innerRect() const;
    // Whether the item that the band's rectangle stands for would leave the wall.
    bool outsideWall(const QRectF &band) const;
    void placeHandles();

    double m_width = 100.0;
    double m_height = 80.0;
    double m_margin = 6.0;
    int m_dragMode = Move;
    QList<EResizeFocus *> m_handles;
    EResizeFocus *m_pressedHandle = nullptr;
    QPointF m_pressPoint;
    QGraphicsRectItem *m_rubberBand = nullptr;
    QString m_name;
    bool m_editable = false;
    DecoderPreProgramWnd *m_window = nullptr;
    QRgb m_fill = OnlineColour;
};
