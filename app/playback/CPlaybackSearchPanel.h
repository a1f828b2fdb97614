#pragma once

#include <QDateTime>
#include <QWidget>

#include <memory>

class CDeviceTreeWidget;

namespace Ui {
class CPlaybackSearchPanel;
}

// What the device and local record search panels share: the form (a
// channel tree with check boxes, the record types with their colour
// swatches, begin and end, "Search") and the time checks. GUI thread.
class CPlaybackSearchPanel : public QWidget
{
    Q_OBJECT
public:
    ~CPlaybackSearchPanel() override;

    CDeviceTreeWidget *tree() const { return m_tree; }
    Ui::CPlaybackSearchPanel *form() const { return m_ui.get(); }
    QDateTime beginTime() const;
    QDateTime endTime() const;
    // The chosen row's record type, 0 to 4.
    int recordType() const;
    int recordPanelType() const { return m_panelType; }

public slots:
    void onChangeRecordPannelType(int kind);

protected:
    CPlaybackSearchPanel(QWidget *parent, int treeMode, const char *name);

    // The begin-before-end and one-day checks with their toasts; false
    // when the search may not go on.
    bool checkTimes();

private:
    std::unique_ptr<Ui::CPlaybackSearchPanel> m_ui;
    CDeviceTreeWidget *m_tree;
    int m_panelType = 0;
};
