#pragma once

#include "CWindowMover.h"

#include <QDialog>

#include <memory>

class CSelvaneProgram;
class CTrayMenu;
class QCheckBox;
class QLineEdit;
class QSystemTrayIcon;
class QToolButton;

namespace Ui {
class Selvane;
}

// Selvane's only window, hidden while the program runs in the tray: the
// account of the automatic login and the automatic start with the desktop
// session. It owns the tray icon and its menu, and logs in through the
// program, which keeps the login state and the run status. GUI thread only.
class Selvane : public QDialog
{
    Q_OBJECT

public:
    static constexpr int PlayWindows = 36;
    // CMessageBox::question's answer for "Yes".
    static constexpr int SwitchYes = 0;

    explicit Selvane(CSelvaneProgram &program, QWidget *parent = nullptr);
    ~Selvane() override;

    void setAccount(const QString &userName, const QString &password);
    // Logs in with the two edits; answers the library's result (1 success).
    int login();
    // Fills the form from the autostart file and the stored account.
    void loadSettings();

    // The autostart file's name and the program it must start: this
    // executable, by its base name.
    static QString autostartName();
    static QString autostartProgram();

    QSystemTrayIcon *trayIcon() const { return m_tray; }
    CTrayMenu *trayMenu() const { return m_menu; }
    QCheckBox *autoRunBox() const;
    QLineEdit *userNameEdit() const;
    QLineEdit *passwordEdit() const;
    QToolButton *okButton() const;
    QToolButton *cancelButton() const;

signals:
    // Emitted on the run-status watcher's thread for a stop request.
    void closeAllWindows();

public slots:
    void onBtnOk();
    void onBtnCancel();
    void onShowSetWidget();
    void onExitSelvane();
    void onCloseAllWindows();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    // Dragged by any spot where no child widget lies.
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void initTrayIcon();

    std::unique_ptr<Ui::Selvane> m_ui;
    CSelvaneProgram &m_program;
    QSystemTrayIcon *m_tray = nullptr;
    CTrayMenu *m_menu = nullptr;
    CWindowMover m_mover;
};
