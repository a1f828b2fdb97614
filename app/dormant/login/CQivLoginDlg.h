#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class CQivLoginDlg;
}

// The login dialog of the partner edition: a yellow title strip, the logo at
// the left and a white panel with user name, password, "Remember Password",
// "Login" and "Exit". It logs in a local account through the facade and
// remembers the account the way the main login dialog does: the password
// only enciphered and only when asked to, never logged.
class CQivLoginDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CQivLoginDlg(QWidget *parent = nullptr);
    ~CQivLoginDlg() override;

    Ui::CQivLoginDlg *form() const { return m_ui.get(); }

public slots:
    bool onAccept();
    void onCancel();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    std::unique_ptr<Ui::CQivLoginDlg> m_ui;
};
