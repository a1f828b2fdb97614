#pragma once

#include "CDropWidget.h"

class CSysBaseConfig;

// The client settings page: the "Basic Config" form in a tab.
class CSystemConfigWidget : public CDropWidget
{
    Q_OBJECT
public:
    explicit CSystemConfigWidget(QWidget *parent = nullptr);

    CSysBaseConfig *baseConfig() const { return m_base; }

private:
    CSysBaseConfig *m_base = nullptr;
};
