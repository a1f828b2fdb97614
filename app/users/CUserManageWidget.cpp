#include "CUserManageWidget.h"

#include "CUserListWidget.h"

#include <QStackedLayout>

CUserManageWidget::CUserManageWidget(QWidget *parent) : CDropWidget(parent)
{
    setObjectName(QStringLiteral("MainWidget_UserManageWidget"));
    auto *stack = new QStackedLayout(this);
    m_list = new CUserListWidget(this);
    stack->addWidget(m_list);
}
