#pragma once

#include "HalvoClient.h"

#include <QWidget>

#include <memory>

class QFrame;
class QHBoxLayout;
class QToolButton;
namespace Ui {
class CUserListWidget;
}

// The row of user cards on the user page, then the add button and a filler
// that takes the spare width. Only the logged-in first-run user adds users,
// and no more than five cards get an add button. GUI thread only.
class CUserListWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int MaxCards = 5;

    explicit CUserListWidget(QWidget *parent = nullptr);
    ~CUserListWidget() override;

    int cardCount() const { return m_cardCount; }

public slots:
    void onUserAdded(Halvo_UserInfo user);
    void onAddUser();
    void onUserRemoved(long id);

private:
    std::unique_ptr<Ui::CUserListWidget> m_ui;
    QHBoxLayout *m_row = nullptr;
    QToolButton *m_add = nullptr;
    QFrame *m_filler = nullptr;
    int m_cardCount = 0;
};
