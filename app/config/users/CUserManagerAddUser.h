#pragma once

#include "CDeviceUserDialog.h"
#include "UserAuthorityList.h"

#include <memory>

namespace Ui {
class CUserManagerAddUser;
}
class QStandardItemModel;

// Creates a user account on the device (type 55): name, password twice,
// memo, sharing, its group and which of the group's rights it gets. The
// device's answer, relayed by the users page, closes the dialog on success.
class CUserManagerAddUser : public CDeviceUserDialog
{
    Q_OBJECT
public:
    static constexpr int Type = 55;

    explicit CUserManagerAddUser(QWidget *parent = nullptr);
    ~CUserManagerAddUser() override;

    // 0 without a record; else 1, the dialog prepared with group 0 shown.
    int load(int nDeviceID, int nChannel, int nType, const char *pInfo, const UserAuthorityList &authority);

signals:
    void sendRequest(int nType, char *pBuf, int nLen);

public slots:
    void onGroupNameChanged(int index);
    void onIsSelectAll(int state);
    void onbtnOK() override;
    void onUpdateAddUserResult(int nResult);

private:
    std::unique_ptr<Ui::CUserManagerAddUser> ui;
    QStandardItemModel *m_rights = nullptr;
    UserAuthorityList m_authority;
    int m_device = -1;
    int m_channel = -1;
};
