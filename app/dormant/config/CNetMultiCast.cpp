/*
 * Fills a page from its form; the enable call reaches direct children only and does nothing when
 * there are none.
 */
#include "CNetMultiCast.h"

#include "ui_CNetMultiCast.h"

CNetMultiCast::CNetMultiCast(QWidget *parent) : QWidget(parent)
{
    Ui::CNetMultiCast ui;
    ui.setupUi(this);
    setObjectName(QStringLiteral("DeviceConfigWidget_CNetMultiCast"));
}

void CNetMultiCast::setChildrenEnabled(bool enabled)
{
    for (QWidget *child : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        child->setEnabled(enabled);
}
