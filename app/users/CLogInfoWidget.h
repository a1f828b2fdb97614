#pragma once

#include "CDropWidget.h"

class CLogInfoClient;
class QTabWidget;

// The log page: the client's own operation log in its "Client" tab.
class CLogInfoWidget : public CDropWidget
{
    Q_OBJECT
public:
    explicit CLogInfoWidget(QWidget *parent = nullptr);

    CLogInfoClient *clientTab() const { return m_client; }

private:
    QTabWidget *m_tabs = nullptr;
    CLogInfoClient *m_client = nullptr;
};
