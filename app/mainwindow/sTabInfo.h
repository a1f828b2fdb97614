#pragma once

#include <QIcon>
#include <QMetaType>
#include <QString>

class QWidget;

// One function of a main window: its id (also its tab's id), tab title and
// icon, whether the tab can be closed and dragged, and its page. The page
// belongs to the page factory, never to this record.
struct sTabInfo
{
    int id = -1;
    QString tabName;
    QIcon icon;
    bool bClose = false;
    QWidget *grabWidget = nullptr;
};
Q_DECLARE_METATYPE(sTabInfo)

// A title longer than 14 characters breaks once, before the first white
// space at index 5 or later.
QString breakLongTitle(const QString &title, bool *broken = nullptr);
