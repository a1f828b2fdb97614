#pragma once

#include "CMapLabelItem.h"

// The marker of a sub-map on its parent map: the label box with a map icon
// and "Map:" followed by the sub-map's name.
class CMapImageItem : public CMapLabelItem
{
    Q_OBJECT
public:
    CMapImageItem(tinyxml2::XMLElement *element, bool editable, QGraphicsItem *parent = nullptr);

protected:
    void drawIcon(QPainter *painter) override;
};
