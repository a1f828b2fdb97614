#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

// The first window of Torvin: user name and password, logged in through the
// facade; on a visible success it remembers the user name, the account type
// and, when asked to, the enciphered password. Start-up also calls onAccept
// on the hidden dialog for the silent automatic login.
class CLoginDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CLoginDlg(QWidget *parent = nullptr);

    QLineEdit *userNameEdit() const { return m_user; }
    QLineEdit *passwordEdit() const { return m_password; }
    QCheckBox *savePasswordBox() const { return m_save; }
    QComboBox *accountTypeBox() const { return m_type; }
    QLabel *registerLabel() const { return m_register; }
    QLabel *noAccountLabel() const { return m_noAccount; }
    QToolButton *acceptButton() const { return m_accept; }

    // Remembers a logged-in account: the user name and type, and the
    // enciphered password only when save is set (else an empty one).
    static void rememberAccount(const QString &user, const QString &password, bool save, int type);

public slots:
    bool onAccept();
    void onCancel();
    void onAccountTypeChanged(int row);
    void onClickedShowPassword(bool show);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    // What the operator is told while the library holds back another login
    // of the name, or empty.
    QString loginWaitText(const QString &user) const;

    QLabel *m_typeLabel;
    QComboBox *m_type;
    QLineEdit *m_user;
    QLineEdit *m_password;
    QCheckBox *m_save;
    QLabel *m_noAccount;
    QLabel *m_register;
    QToolButton *m_accept;
    QToolButton *m_cancel;
    QLabel *m_licence;
};
