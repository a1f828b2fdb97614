#pragma once

#include <QToolButton>

class QLabel;

// The home page's picture button: its pictures come from style-sheet border
// images, its caption is a label beside it on the parent, and it reports its
// id when the left button is released over it.
class CFunToolButton : public QToolButton
{
    Q_OBJECT
public:
    CFunToolButton(QWidget *parent, const QSize &size);

    void setImages(const QString &normal, const QString &hover, const QString &pressed, const QString &disabled);
    void setButtonInfo(int id, const QString &caption);
    int id() const { return m_id; }
    QLabel *caption() const { return m_caption; }

signals:
    void btnClicked(int id);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QLabel *m_caption;
    QString m_normal, m_hover, m_pressed, m_disabled;
    int m_id = -1;
};
