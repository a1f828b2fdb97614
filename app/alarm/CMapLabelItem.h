#pragma once

#include <QFontMetrics>
#include <QGraphicsWidget>
#include <QTimer>

namespace tinyxml2 {
class XMLElement;
}

// The marker of a camera channel (or an alarm device) on an e-map: an icon
// and a label on a dark rounded box that keeps its size at every zoom. In
// edit mode it can be dragged and closed; during an alarm it blinks. GUI
// thread only.
class CMapLabelItem : public QGraphicsWidget
{
    Q_OBJECT
public:
    static constexpr int BlinkMs = 400;
    static constexpr int StopDelayMs = 3000;

    CMapLabelItem(tinyxml2::XMLElement *element, bool editable, QGraphicsItem *parent = nullptr);
    ~CMapLabelItem() override;

    QString id() const { return m_id; }
    void setId(const QString &id) { m_id = id; }
    QString text() const { return m_text; }
    bool showsCamera() const { return m_camera; }
    bool isEditable() const { return m_editable; }
    void setEditable(bool editable) { m_editable = editable; }
    bool isBlinking() const { return m_blinkTimer != 0; }
    int blinkTimerId() const { return m_blinkTimer; }
    QColor textColour() const { return m_colour; }
    // The two colours an alarmed marker's text blinks in: light tones, which
    // stay readable on its dark box over a dark map.
    static QColor blinkGreen() { return QColor(110, 230, 110); }
    static QColor blinkRed() { return QColor(255, 128, 128); }
    QTimer &stopTimer() { return m_stopTimer; }

    virtual tinyxml2::XMLElement *element() const { return m_element; }
    // Takes the element out of the document.
    void removeElement();
    virtual void refreshText();
    virtual QPoint iconPos() const;
    virtual QRect textRect() const;
    virtual QRect closeRect() const;

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

signals:
    void Clicked(const QString &id);
    void RClicked(const QString &id);
    void DoubleClicked(const QString &id);
    void itemRmoved(const QString &id);
    void itemMoved();
    void itemMoveDeviceInfo(const QString &id, const QPoint &pos);
    void emitMouseDoubleEvent(const QString &id, const QPoint &pos);

public slots:
    void start(int loopCount = 0);
    void stop(int loopCount = 1);
    void onTimeOut();

protected:
    void setText(const QString &text) { m_text = text; }
    virtual void drawIcon(QPainter *painter);
    void timerEvent(QTimerEvent *event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;

private:
    int textWidth() const { return m_metrics.horizontalAdvance(m_text); }

    QString m_id;
    bool m_camera = false;
    tinyxml2::XMLElement *m_element = nullptr;
    QFontMetrics m_metrics;
    QString m_text = QStringLiteral("new item");
    bool m_dragging = false;
    bool m_editable = false;
    QPointF m_pressPos;
    QPointF m_pressScenePos;
    QColor m_colour = Qt::white;
    int m_blinkTimer = 0;
    QTimer m_stopTimer;
};
