#pragma once

#include "HalvoClient.h"

#include "CBoxDialog.h"

#include <QStringList>

#include <memory>

class QStandardItemModel;
namespace Ui {
class CUserAuthorityWidget;
}

// The "User Rights" dialog of a user card: the ten client rights with a tick
// box each. It never calls the user store; OK hands the edited record back.
// GUI thread only.
class CUserAuthorityWidget : public CBoxDialog
{
    Q_OBJECT
public:
    static constexpr int RightCount = 10;

    explicit CUserAuthorityWidget(QWidget *parent = nullptr);
    ~CUserAuthorityWidget() override;

signals:
    void setUserInfo(Halvo_UserInfo user);

public slots:
    void onBtnOk();
    void onBtnCancel();
    void onStateChangded(int state);
    void onShowUserAuthority(Halvo_UserInfo user);

private:
    std::unique_ptr<Ui::CUserAuthorityWidget> m_ui;
    QStandardItemModel *m_model = nullptr;
    std::unique_ptr<Halvo_UserInfo> m_user;
    QStringList m_rightNames;
};
