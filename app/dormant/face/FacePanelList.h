#pragma once

#include <QSize>

class QListWidget;
class QWidget;

// The icon list that fills a face panel.
namespace FacePanelList {

// An empty icon-mode list of that icon size in a margin-free vertical layout
// on the panel.
QListWidget *make(QWidget *panel, const QSize &iconSize);

} // namespace FacePanelList
