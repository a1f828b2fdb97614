#pragma once

#include <QRect>
#include <QWidget>

class QLabel;

// A label over the channel's snapshot that shows the channel title (kind 0)
// or the time (kind 1) and is dragged by the mouse, never leaving the
// picture area. Outside a drag, position() is its top-left corner.
class COverplayOSDWidget : public QWidget
{
    Q_OBJECT
public:
    COverplayOSDWidget(QWidget *parent, int kind);

    void setOsdInfo(const QRect &area, const QString &text);
    int kind() const { return m_kind; }
    QString text() const { return m_text; }
    QPoint position() const { return m_position; }
    // The width of a text in the label's font.
    int textWidth(const QString &text) const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int m_kind = 0;
    QString m_text;
    QLabel *m_label = nullptr;
    QRect m_area;
    QPoint m_position;
    QRect m_geometry;
    bool m_pressed = false;
};
