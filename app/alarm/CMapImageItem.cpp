/*
 * Gives a sub-map's marker its label text and map icon; the inherited label item does the layout,
 * mouse handling and blinking.
 */
#include "CMapImageItem.h"

#include "CEMapDocument.h"

#include <QPainter>

CMapImageItem::CMapImageItem(tinyxml2::XMLElement *element, bool editable, QGraphicsItem *parent)
    : CMapLabelItem(element, editable, parent)
{
    setText(QStringLiteral("%1:%2").arg(QObject::tr("Map"), CEMapDocument::attribute(element, "name")));
}

void CMapImageItem::drawIcon(QPainter *painter)
{
    painter->drawPixmap(iconPos(), QPixmap(QStringLiteral(":/images/map.png")));
}
