#pragma once

#include <QWidget>

class CChannelModeConfig;
class CDigitalChannelConfig;
class CDigitalChannelStatusConfig;
class QTabWidget;

// The digital channel, channel status and channel mode pages under one set
// of Apply, OK and Cancel buttons; the first two only for a device with
// digital channels. Each page still reads and writes its own record.
class CChannelManagerConfig : public QWidget
{
    Q_OBJECT
public:
    explicit CChannelManagerConfig(QWidget *parent = nullptr);

    QTabWidget *tabs() const { return m_tabs; }
    CDigitalChannelConfig *digitalChannelPage() const { return m_digital; }
    CDigitalChannelStatusConfig *channelStatusPage() const { return m_status; }
    CChannelModeConfig *channelModePage() const { return m_mode; }

signals:
    void returnToMainPanel();
    void updateDigRemoteChannelConfig(long lDeviceID, int nChannel, int nType, char *pConfig, int nResult);
    void updateDigRemoteChannelSearchDevice(long lDeviceID, int nChannel, int nType, char *pConfig, int nResult,
                                            int nKind);
    void updateDigitalChannelModifyDeviceIP(long lDeviceID, int nChannel, int nType, int nResult);

public slots:
    void onOk();
    void onApply();
    void onCancel();
    void onTabChanged(int index);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QTabWidget *m_tabs;
    CDigitalChannelConfig *m_digital;
    CDigitalChannelStatusConfig *m_status;
    CChannelModeConfig *m_mode;
};
