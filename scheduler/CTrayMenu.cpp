#include "CTrayMenu.h"

#include <QAction>
#include <QIcon>

CTrayMenu::CTrayMenu(QWidget *parent)
    : QMenu(parent), m_exit(new QAction(QIcon(QStringLiteral(":/button/tray_close.png")), tr("Exit"), this)),
      m_set(new QAction(QIcon(QStringLiteral(":/button/tray_home.png")), tr("Set"), this))
{
    addAction(m_set);
    addSeparator();
    addAction(m_exit);
    connect(m_set, &QAction::triggered, this, &CTrayMenu::appShow);
    connect(m_exit, &QAction::triggered, this, &CTrayMenu::appQuit);
}
