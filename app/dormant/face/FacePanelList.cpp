/*
 * Builds the icon list of a face panel and lays it out to fill the panel. The panel becomes parent
 * of layout and list, so the returned pointer is valid only while the panel lives.
 */
#include "FacePanelList.h"

#include <QListWidget>
#include <QScrollBar>
#include <QVBoxLayout>

QListWidget *FacePanelList::make(QWidget *panel, const QSize &iconSize)
{
    // A widget holds one layout, so the panel must not have one yet.
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *list = new QListWidget(panel);
    list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    list->setViewMode(QListView::IconMode);
    list->setIconSize(iconSize);
    list->setResizeMode(QListView::Adjust);
    list->setFrameShape(QFrame::NoFrame);
    list->clear();
    list->verticalScrollBar()->setObjectName(QStringLiteral("VerticalScrollBar"));
    list->horizontalScrollBar()->setObjectName(QStringLiteral("HorizontalScrollBar"));
    layout->addWidget(list);
    return list;
}
