#pragma once

#include <QObject>

// Paints the tool buttons of the video windows' strips through the style,
// in place of their own painting. One instance for the whole program.
class CToolButtonPainter : public QObject
{
    Q_OBJECT
public:
    static CToolButtonPainter *Instance();
    static void UnInstance();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    CToolButtonPainter() = default;
};
