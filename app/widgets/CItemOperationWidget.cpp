#include "CItemOperationWidget.h"

#include <QHBoxLayout>

CItemOperationWidget::CItemOperationWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ItemOperationWidget"));
    m_layout = new QHBoxLayout(this);
    m_layout->setSpacing(0);
    m_layout->setContentsMargins(0, 0, 0, 0);
}

void CItemOperationWidget::addOperationWidget(QWidget *widget, int value)
{
    if (!widget)
        return;
    widget->setParent(this);
    m_layout->addWidget(widget, 0);
    m_value = value;
}
