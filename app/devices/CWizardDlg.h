#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class CWizardDlg;
}
class CWaitingWidget;

// The dialog shown once after a local login that offers two ways to get
// devices into the client: add every device the network search found, or
// add them by hand. Both ways end by asking the main window for the device
// manager page. GUI thread only.
class CWizardDlg : public QDialog
{
    Q_OBJECT
public:
    // The function the wizard asks for: the device manager page.
    static constexpr int DeviceManagerFunction = 6;

    explicit CWizardDlg(QWidget *parent = nullptr);
    ~CWizardDlg() override;

    Ui::CWizardDlg *form() const { return m_ui.get(); }
    CWaitingWidget *waitingWidget() const { return m_waiting; }

signals:
    void sig_action(int function);

public slots:
    void onNext();
    void onAddAllNearbyDevice();
    void onNextDontShowStateChanged(int state);

private:
    void allowAutoModifyIp();

    std::unique_ptr<Ui::CWizardDlg> m_ui;
    // Without parent, so hiding the wizard leaves it free to run modally.
    CWaitingWidget *m_waiting;
};
