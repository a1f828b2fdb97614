#pragma once

#include <QBrush>
#include <QMap>
#include <QPixmap>
#include <QToolButton>
#include <QVariant>

// A tool button that can head a collapsible section (its check state shows or
// hides a buddy widget) and can paint itself from state pictures.
class CMyToolButton : public QToolButton
{
    Q_OBJECT
public:
    explicit CMyToolButton(const QString &text, QWidget *parent = nullptr);

    void setBuddy(QWidget *buddy);
    QWidget *buddy() const { return m_buddy; }
    void setStatePixmaps(const QString &normalFile, const QString &pressedFile, const QString &hoverFile,
                         const QString &disabledFile, const QRect &part);
    QVariant data(int key) const { return m_data.value(key); }
    void setData(int key, const QVariant &value) { m_data.insert(key, value); }

    bool hasPictures() const { return m_picturesSet; }
    // The picture the button paints with at the moment.
    QBrush currentBrush() const { return m_current; }

protected:
    void checkStateSet() override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

    void useIfSet(const QPixmap &picture);

    QWidget *m_buddy = nullptr;
    QMap<int, QVariant> m_data;
    bool m_picturesSet = false;
    QPixmap m_normal;
    QPixmap m_hover;
    QPixmap m_pressed;
    QPixmap m_disabled;
    QBrush m_current;
};
