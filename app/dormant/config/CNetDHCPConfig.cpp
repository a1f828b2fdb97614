/*
 * Sets up a page from its form and can switch its direct children on or off, leaving deeper
 * widgets to follow their parents.
 */
#include "CNetDHCPConfig.h"

#include "ui_CNetDHCPConfig.h"

CNetDHCPConfig::CNetDHCPConfig(QWidget *parent) : QWidget(parent)
{
    Ui::CNetDHCPConfig ui;
    ui.setupUi(this);
    setObjectName(QStringLiteral("DeviceConfigWidget_CNetDHCPConfig"));
}

void CNetDHCPConfig::setChildrenEnabled(bool enabled)
{
    for (QWidget *child : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        child->setEnabled(enabled);
}
