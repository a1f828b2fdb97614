#pragma once

#include "HalvoClient.h"

#include <QList>
#include <QWidget>

#include <memory>

class CAlarmLinkWidget;
class CDeviceTreeWidget;
class CTabWidget;
class QFrame;

// Per device channel, how the client reacts to each alarm type: a channel
// picked in the device tree has its alarm settings record read from the
// library's store; each alarm type's editor applies its entry and the whole
// record is stored again. Blur check and the last entry have no tab and
// travel unchanged.
class CALarmSetWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CALarmSetWidget(QWidget *parent = nullptr);
    ~CALarmSetWidget() override;

    CDeviceTreeWidget *deviceTree() const { return m_tree; }
    QFrame *mainFrame() const { return m_frame; }
    CTabWidget *tabs() const { return m_tabs; }
    const QList<CAlarmLinkWidget *> &editors() const { return m_editors; }
    // The record of the last click, or null before the first supported one.
    const AlarmTypeSettings *settings() const { return m_settings.get(); }
    // Whether the last click's channel had its settings read.
    bool readSucceeded() const { return m_readOk; }

public slots:
    void onClickedDeviceChannel(long device, int channel);
    void onSaveAlarmUnit(int type);

private:
    CDeviceTreeWidget *m_tree;
    QFrame *m_frame;
    CTabWidget *m_tabs;
    QList<CAlarmLinkWidget *> m_editors;
    std::unique_ptr<AlarmTypeSettings> m_settings;
    long m_device = 0;
    int m_channel = -1;
    bool m_readOk = false;
};
