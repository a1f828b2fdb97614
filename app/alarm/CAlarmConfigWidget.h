#pragma once

#include "CDropWidget.h"

class CAlarmGlobalConfigWidget;
class QTabWidget;

// The alarm configuration page: a tab container whose one tab holds the
// client's alarm switches. GUI thread only.
class CAlarmConfigWidget : public CDropWidget
{
    Q_OBJECT
public:
    explicit CAlarmConfigWidget(QWidget *parent = nullptr);

    CAlarmGlobalConfigWidget *globalConfig() const { return m_global; }

private:
    QTabWidget *m_tabs = nullptr;
    CAlarmGlobalConfigWidget *m_global = nullptr;
};
