/*
 * Builds the settings page as a grid holding one tab widget, whose single tab is the form that
 * baseConfig() hands out.
 */
#include "CSystemConfigWidget.h"

#include "CSysBaseConfig.h"

#include <QGridLayout>
#include <QTabWidget>

CSystemConfigWidget::CSystemConfigWidget(QWidget *parent) : CDropWidget(parent)
{
    setObjectName(QStringLiteral("MainWidget_CSystemConfigWidget"));
    setObjectName(QStringLiteral("SystemConfigWidget"));
    setStyleSheet(QStringLiteral("#CSystemConfigWidget{background:transparent;}"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(35, 30, 35, 30);
    auto *tabs = new QTabWidget(this);
    tabs->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    grid->addWidget(tabs, 0, 0);
    m_base = new CSysBaseConfig(this);
    m_base->setObjectName(QStringLiteral("BasicConfig"));
    // The selector matches the object name set just above, so renaming one without the other loses
    // the transparent background.
    m_base->setStyleSheet(QStringLiteral("#BasicConfig{background:transparent;}"));
    m_base->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    tabs->addTab(m_base, tr("Basic Config"));
}
