#include "CLogInfoWidget.h"

#include "CLogInfoClient.h"

#include <QHBoxLayout>
#include <QTabWidget>

CLogInfoWidget::CLogInfoWidget(QWidget *parent) : CDropWidget(parent)
{
    setObjectName(QStringLiteral("MainWidget_CLogInfoWidget"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(35, 30, 35, 30);
    m_tabs = new QTabWidget(this);
    m_tabs->setStyleSheet(QStringLiteral("QTabWidget{background:transparent;}"));
    m_tabs->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_client = new CLogInfoClient(this);
    m_client->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_tabs->addTab(m_client, tr("Client"));
    layout->addWidget(m_tabs);
}
