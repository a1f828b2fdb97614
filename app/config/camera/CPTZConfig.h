#pragma once

#include "CConfigPageBase.h"

#include <memory>

namespace Ui {
class CPTZConfig;
}

class QComboBox;
class QLineEdit;

// The serial control of a channel's PTZ camera, once for the PTZ port and
// once for the RS485 port: the protocol (one the device offers), the
// camera's bus address and the line settings. The device keeps every
// channel in one record; the page edits the current channel's two entries.
class CPTZConfig : public CConfigPageBase
{
    Q_OBJECT
public:
    static constexpr int Type = 44;
    static constexpr int Length = 17172;

    explicit CPTZConfig(QWidget *parent = nullptr);
    ~CPTZConfig() override;

protected:
    void readRecord(int nResult) override;
    bool writeRecord() override;

private:
    struct Port
    {
        QComboBox *protocol, *baudRate, *dataBits, *stopBits, *parity;
        QLineEdit *address;
    };
    Port port(bool rs485) const;
    static void clampAddress(QLineEdit *address);
    void loadPort(const Port &port, size_t entries, size_t names, size_t count);
    void storePort(const Port &port, size_t entries);

    std::unique_ptr<Ui::CPTZConfig> ui;
    char *m_pConfig = nullptr;
};
