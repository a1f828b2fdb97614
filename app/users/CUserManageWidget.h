#pragma once

#include "CDropWidget.h"

class CUserListWidget;

// The user page: the list of user cards in a stacked layout.
class CUserManageWidget : public CDropWidget
{
    Q_OBJECT
public:
    explicit CUserManageWidget(QWidget *parent = nullptr);

    CUserListWidget *listWidget() const { return m_list; }

private:
    CUserListWidget *m_list = nullptr;
};
