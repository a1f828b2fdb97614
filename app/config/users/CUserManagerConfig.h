#pragma once

#include "CConfigPageBase.h"
#include "UserAuthorityList.h"

#include <memory>

namespace Ui {
class CUserManagerConfig;
}
class QDialog;
class QStandardItemModel;
class CUserManagerAddGroup;
class CUserManagerAddUser;
class CUserManagerDeleteGroup;
class CUserManagerModifyPassword;
class CUserManagerModifyUser;
class CUserManagerSafeQuestion;

// The accounts and groups of one device: the users in a table, the dialogs
// that add, change and delete users and groups, and Delete User itself. The
// dialogs send their own writes; the page hands each write's answer to the
// dialog that sent it and reads the record again after every success. The
// page has no save of its own. GUI thread.
class CUserManagerConfig : public CConfigPageBase
{
    Q_OBJECT
public:
    static constexpr int Type = 54;
    static constexpr int RereadType = 62;
    static constexpr int DeleteUserType = 60;

    explicit CUserManagerConfig(QWidget *parent = nullptr);
    ~CUserManagerConfig() override;

    long deviceId() const { return m_device; }
    int channel() const { return m_channel; }
    const UserAuthorityList &authority() const { return m_authority; }
    // The dialogs and the question window (null until first used).
    CUserManagerAddGroup *groupDialog() const { return m_addGroup; }
    CUserManagerAddUser *addUserDialog() const { return m_addUser; }
    CUserManagerDeleteGroup *deleteGroupDialog() const { return m_deleteGroup; }
    CUserManagerModifyPassword *passwordDialog() const { return m_modifyPassword; }
    CUserManagerModifyUser *modifyUserDialog() const { return m_modifyUser; }
    CUserManagerSafeQuestion *safeQuestion() const { return m_safeQuestion.get(); }
    QStandardItemModel *userModel() const { return m_model; }

signals:
    void updateAddUserResult(int nResult);
    void updateAddGroupResult(int nResult);
    void updateModifyUserResult(int nResult);
    void updateModifyGroupResult(int nResult);
    void updateModifyPasswordResult(int nResult);
    void updateDeleteGroupResult(int nResult);

public slots:
    void onUpdateUserManagerResult(long lDeviceID, int nChannel, int nType, int nResult);
    void onUpdateUserManagerInfo(long lDeviceID, int nChannel, int nType, char *pConfig, int nResult);
    void onAddUser();
    void onAddGroup();
    void onModifyUser();
    void onModifyGroup();
    void onModifyPassword();
    void onDeleteUser();
    void onDeleteGroup();
    void onRefrush();
    void on_btnSafeQuestion_clicked();

protected:
    void readRecord(int nResult) override;
    // No save: the dialogs write.
    bool writeRecord() override { return false; }

private:
    void fillTable();
    int runDialog(QDialog *dialog);
    void openSafeQuestion();
    void sendRequest(int nType, char *pBuf, int nLen);

    std::unique_ptr<Ui::CUserManagerConfig> ui;
    char *m_pConfig = nullptr;
    QStandardItemModel *m_model = nullptr;
    UserAuthorityList m_authority;
    long m_device = -1;
    int m_channel = -1;
    bool m_hideDefault = false;
    std::unique_ptr<char[]> m_deleteRecord;
    CUserManagerAddGroup *m_addGroup = nullptr;
    CUserManagerAddUser *m_addUser = nullptr;
    CUserManagerDeleteGroup *m_deleteGroup = nullptr;
    CUserManagerModifyPassword *m_modifyPassword = nullptr;
    CUserManagerModifyUser *m_modifyUser = nullptr;
    std::unique_ptr<CUserManagerSafeQuestion> m_safeQuestion;
};
