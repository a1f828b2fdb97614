#pragma once

#include "CDropWidget.h"

#include <QMap>

class CLogInfoClient;
class CLogInfoDevice;
class QTabWidget;

// The log page: the client's own operation log in its "Client" tab and the
// logs the devices keep in its "Device" tab, whose device list it fills with
// the devices logged in each time it is shown or its tab changes.
class CLogInfoWidget : public CDropWidget
{
    Q_OBJECT
public:
    explicit CLogInfoWidget(QWidget *parent = nullptr);

    CLogInfoClient *clientTab() const { return m_client; }
    CLogInfoDevice *deviceTab() const { return m_device; }
    QTabWidget *tabs() const { return m_tabs; }

signals:
    // 0 before the device tab's list is refilled, 1 after.
    void updateDevicesInfo(int phase);

public slots:
    void ontabShowChanged(int index);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refreshDevices();

    QTabWidget *m_tabs = nullptr;
    CLogInfoClient *m_client = nullptr;
    CLogInfoDevice *m_device = nullptr;
    QMap<int, QString> m_online;
};
