#pragma once

#include <QFrame>
#include <QPoint>
#include <QVector>

class CCommandButton;

// The eight-direction pad of the PTZ panel: eight sector buttons and a
// disabled centre disc, each masked to its polygon.
class CPTZButtons : public QFrame
{
    Q_OBJECT
public:
    explicit CPTZButtons(QWidget *parent);

    // The ring point at k x 22.5 degrees clockwise from straight up.
    static QPoint ringPoint(int k, bool outer);
    const QVector<CCommandButton *> &buttons() const { return m_buttons; }

signals:
    void clicked(int command, int value);

private:
    QVector<CCommandButton *> m_buttons;
};
