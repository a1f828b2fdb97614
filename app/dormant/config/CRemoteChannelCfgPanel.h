#pragma once

#include <QDialog>

namespace Ui {
class CRemoteChannelCfgPanel;
}

// Describes the source of a remote channel: a name, the device kind, the
// channel and stream on that device, its address, port and account. Its OK
// takes no action (nothing reads the fields yet); Cancel and Escape close it
// as rejected.
class CRemoteChannelCfgPanel : public QDialog
{
    Q_OBJECT
public:
    explicit CRemoteChannelCfgPanel(QWidget *parent = nullptr);
    ~CRemoteChannelCfgPanel() override;

    Ui::CRemoteChannelCfgPanel *form() const { return m_ui; }

public slots:
    void onOk();
    void onCancel();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    Ui::CRemoteChannelCfgPanel *m_ui;
};
