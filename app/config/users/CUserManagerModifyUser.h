#pragma once

#include "CDeviceUserDialog.h"
#include "UserAuthorityList.h"

#include <memory>

namespace Ui {
class CUserManagerModifyUser;
}
class QStandardItemModel;

// Edits a device account (type 57): its name, memo, group, sharing and
// which of its group's rights it holds. The password is not touched. The
// device's answer, relayed by the users page, closes the dialog on success.
class CUserManagerModifyUser : public CDeviceUserDialog
{
    Q_OBJECT
public:
    static constexpr int Type = 57;

    explicit CUserManagerModifyUser(QWidget *parent = nullptr);
    ~CUserManagerModifyUser() override;

    // 0 without a record; else 1, the users listed (without "default" on a
    // channel) and the first one shown.
    int load(int nDeviceID, int nChannel, int nType, const char *pInfo, const UserAuthorityList &authority);

signals:
    void sendRequest(int nType, char *pBuf, int nLen);

public slots:
    void onUserNameChanged(int index);
    void onGroupNameChanged(int index);
    void onIsSelectAll(int state);
    void onbtnOK() override;
    void onUpdateModifyUserResult(int nResult);

private:
    // The record's index of the user the list names now, or -1.
    int chosenUser() const;

    std::unique_ptr<Ui::CUserManagerModifyUser> ui;
    QStandardItemModel *m_rights = nullptr;
    UserAuthorityList m_authority;
    int m_device = -1;
    int m_channel = -1;
    bool m_hideDefault = false;
};
