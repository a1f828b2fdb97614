#pragma once

// Mouse and drag input sent to a graphics scene as the view would send it.
#include <QCoreApplication>
#include <QGraphicsScene>
#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsSceneMouseEvent>
#include <QList>
#include <QMimeData>

namespace sceneinput {

inline void mouse(QGraphicsScene &scene, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held)
{
    QGraphicsSceneMouseEvent e(type);
    e.setScenePos(at);
    e.setButton(button);
    e.setButtons(held);
    e.setButtonDownScenePos(button, at);
    QCoreApplication::sendEvent(&scene, &e);
}

// A left-button drag from one scene point through others, then the release.
inline void leftDrag(QGraphicsScene &scene, QPointF from, const QList<QPointF> &through)
{
    mouse(scene, QEvent::GraphicsSceneMousePress, from, Qt::LeftButton, Qt::LeftButton);
    QPointF last = from;
    for (QPointF p : through)
        mouse(scene, QEvent::GraphicsSceneMouseMove, last = p, Qt::NoButton, Qt::LeftButton);
    mouse(scene, QEvent::GraphicsSceneMouseRelease, last, Qt::LeftButton, Qt::NoButton);
}

// A drag of data entering the scene and dropped at the point, offered as a
// move; the drop action the scene answered with (IgnoreAction when refused).
inline Qt::DropAction drop(QGraphicsScene &scene, const QMimeData *data, QPointF at)
{
    Qt::DropAction answered = Qt::IgnoreAction;
    for (QEvent::Type t : {QEvent::GraphicsSceneDragEnter, QEvent::GraphicsSceneDrop}) {
        QGraphicsSceneDragDropEvent e(t);
        e.setMimeData(data);
        e.setScenePos(at);
        e.setPossibleActions(Qt::CopyAction | Qt::MoveAction);
        e.setProposedAction(Qt::MoveAction);
        e.setDropAction(Qt::MoveAction);
        QCoreApplication::sendEvent(&scene, &e);
        answered = e.isAccepted() ? e.dropAction() : Qt::IgnoreAction;
    }
    return answered;
}

} // namespace sceneinput
