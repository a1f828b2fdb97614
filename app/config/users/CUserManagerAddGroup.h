#pragma once

#include "CDeviceUserDialog.h"
#include "UserAuthorityList.h"

#include <memory>

namespace Ui {
class CUserManagerAddGroup;
}
class QStandardItemModel;

// Adds a user group to the device (type 56) or changes one (type 58): its
// name, memo and the rights it grants, from every right the device knows.
// The device's answer, relayed by the users page, closes the dialog on
// success and leaves it open otherwise.
class CUserManagerAddGroup : public CDeviceUserDialog
{
    Q_OBJECT
public:
    static constexpr int AddType = 56;
    static constexpr int ModifyType = 58;

    explicit CUserManagerAddGroup(QWidget *parent = nullptr);
    ~CUserManagerAddGroup() override;

    // 0 without a record; else 1, the dialog prepared for mode (56 or 58).
    int load(int nDeviceID, int nChannel, int nMode, const char *pInfo, const UserAuthorityList &authority);
    int mode() const { return m_mode; }

signals:
    void sendRequest(int nType, char *pBuf, int nLen);

public slots:
    void onGroupNameChanged(int index);
    void onIsSelectAll(int state);
    void onbtnOK() override;
    void onUpdateAddGroupResult(int nResult);
    void onUpdateModifyGroupResult(int nResult);

private:
    void answer(int nResult, const char *success, const char *failed);

    std::unique_ptr<Ui::CUserManagerAddGroup> ui;
    QStandardItemModel *m_rights = nullptr;
    UserAuthorityList m_authority;
    int m_device = -1;
    int m_channel = -1;
    int m_mode = AddType;
};
