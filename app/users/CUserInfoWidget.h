#pragma once

#include "HalvoClient.h"

#include <QWidget>

#include <functional>
#include <memory>

class CUserAuthorityWidget;
class QDialog;
class QToolButton;
namespace Ui {
class CUserInfoWidget;
}

// The card of one local user on the user page: picture, name and password.
// The logged-in first-run user renames users, sets passwords and rights and
// asks for removals here. A stored password never reaches a field: the card
// starts with the password empty, an edit that types none keeps the stored
// one, and a new one is typed twice. GUI thread only.
class CUserInfoWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CUserInfoWidget(QWidget *parent = nullptr);
    ~CUserInfoWidget() override;

    void setUserInfo(const Halvo_UserInfo &user);
    Halvo_UserInfo getUserInfo() const;
    void setEditMode(bool editing);
    // Shows its toast and answers false for a name the store must not hold.
    bool checkUserName(const QString &text);

    // How the rights dialog is run; tests answer it without blocking.
    static void setModalRunner(std::function<void(QDialog *)> runner);

signals:
    void showUserAuthority(Halvo_UserInfo user);
    void removeUser(long id);

public slots:
    void onEditPassword();
    void onOK();
    void onCancel();
    void onEditUserAuthority();
    void onConfirmPasswordChanged(const QString &text);
    void onPasswordChanged(const QString &text);
    void onRemove();
    void onSetUserInfo(Halvo_UserInfo user);
    void onEditUserName(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void restoreFields();
    void showMatch(bool match);
    // The password an edit saves: the typed one, else the stored one.
    QByteArray passwordToSave() const;

    std::unique_ptr<Ui::CUserInfoWidget> m_ui;
    Halvo_UserInfo m_user{};
    QToolButton *m_remove = nullptr;
    QToolButton *m_tag = nullptr;
    CUserAuthorityWidget *m_rights = nullptr;
    QString m_lastValidName;
};
