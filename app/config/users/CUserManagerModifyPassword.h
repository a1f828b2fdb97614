#pragma once

#include "CDeviceUserDialog.h"

#include <memory>

namespace Ui {
class CUserManagerModifyPassword;
}

// Changes a device account's password (type 59): the user, the old
// password and the new one twice; only the device checks the old one. It
// remembers whether the account changed is the device's administrator
// account (a setting), which the users page follows with the security
// questions. Passwords travel as typed and are never logged.
class CUserManagerModifyPassword : public CDeviceUserDialog
{
    Q_OBJECT
public:
    static constexpr int Type = 59;

    explicit CUserManagerModifyPassword(QWidget *parent = nullptr);
    ~CUserManagerModifyPassword() override;

    // -1 without a record; else 1, the edits emptied and the users listed
    // (without "default" on a channel).
    int load(int nDeviceID, int nChannel, int nType, const char *pInfo);
    // Whether the last OK was for the administrator account.
    bool isAdministrator() const { return m_administrator; }

signals:
    void sendRequest(int nType, char *pBuf, int nLen);

public slots:
    void onbtnOK() override;
    void onUpdateModifyPasswordResult(int nResult);

private:
    std::unique_ptr<Ui::CUserManagerModifyPassword> ui;
    int m_device = -1;
    int m_channel = -1;
    bool m_hideDefault = false;
    bool m_administrator = false;
};
