#pragma once

#include "CConfigPageBase.h"

#include <memory>

namespace Ui {
class CNetSerialTransConfig;
}

// Transparent transmission of a serial port over the network (type 188, 84
// bytes, through the device's connector): on/off, the port carried (RS485
// or RS232), the transport (TCP or UDP) and the server name and port.
class CNetSerialTransConfig : public CConfigPageBase
{
    Q_OBJECT
public:
    static constexpr int Type = 188;
    static constexpr int Length = 84;

    explicit CNetSerialTransConfig(QWidget *parent = nullptr);
    ~CNetSerialTransConfig() override;

public slots:
    void onCheckEnabledChanged(int state);

protected:
    void readRecord(int nResult) override;
    bool writeRecord() override;

private:
    std::unique_ptr<Ui::CNetSerialTransConfig> ui;
    char *m_pConfig = nullptr;
};
