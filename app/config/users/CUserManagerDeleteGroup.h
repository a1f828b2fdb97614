#pragma once

#include "CDeviceUserDialog.h"

#include <memory>

namespace Ui {
class CUserManagerDeleteGroup;
}

// Deletes user groups on the device (type 61), one after another: the
// chosen group's entry goes out as the device listed it, after the operator
// confirmed. The dialog stays open after each answer; a success drops the
// group that was sent from its list.
class CUserManagerDeleteGroup : public CDeviceUserDialog
{
    Q_OBJECT
public:
    static constexpr int Type = 61;

    explicit CUserManagerDeleteGroup(QWidget *parent = nullptr);
    ~CUserManagerDeleteGroup() override;

    // 0 without a record; else 1, the list filled and group 0 shown.
    int load(int nDeviceID, int nChannel, int nType, const char *pInfo);

signals:
    void sendRequest(int nType, char *pBuf, int nLen);

public slots:
    void onGroupNameChanged(int index);
    void onbtnOK() override;
    void onUpdateDeleteGroupResult(int nResult);

private:
    std::unique_ptr<Ui::CUserManagerDeleteGroup> ui;
    int m_device = -1;
    int m_channel = -1;
    // The list index of the group whose deletion is unanswered, or -1.
    int m_sentIndex = -1;
};
