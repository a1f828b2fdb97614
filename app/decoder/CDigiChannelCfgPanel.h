#pragma once

#include <QDialog>

#include <memory>

class QTreeWidgetItem;

namespace Ui {
class CDigiChannelCfgPanel;
}

// The form for a decoder's digital channels. It reads and writes nothing:
// the controls are built and connected, Close hides the form and the source
// list takes drops without change. Channels are bound from the decoder
// display box instead.
class CDigiChannelCfgPanel : public QDialog
{
    Q_OBJECT
public:
    explicit CDigiChannelCfgPanel(QWidget *parent = nullptr);
    ~CDigiChannelCfgPanel() override;

    void setDecoder(long) {}
    Ui::CDigiChannelCfgPanel *form() const { return m_ui.get(); }

public slots:
    void onUpdateConfig() {}
    void onBtnUpdate() {}
    void onBtnSave();
    void onBtnDelete() {}
    void onBtnInsert() {}
    void onBtnCancel();
    void onEnableChanged(bool) {}
    void onTimeCheckChanged(bool) {}
    void onSingleCfgNumChanged(const QString &) {}
    void onStayTimeChanged(const QString &) {}
    void onStayTimeChanged() {}
    void onCurrentChannelChanged(int) {}
    void onDropEvent(QDropEvent *event);
    void onLinkModeChanged(int) {}
    void onTreeItemClicked(QTreeWidgetItem *, int) {}
    void onTreeItemDoubleClicked(QTreeWidgetItem *, int) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::unique_ptr<Ui::CDigiChannelCfgPanel> m_ui;
};
