#pragma once

#include "CConfigPageBase.h"

#include <memory>

namespace Ui {
class CNetUPNPConfig;
}

// The device's UPnP port mapping (type 20, 16 bytes): the switch, and the
// three ports the router maps, shown only while the mapping is up.
class CNetUPNPConfig : public CConfigPageBase
{
    Q_OBJECT
public:
    static constexpr int Type = 20;
    static constexpr int Length = 16;

    explicit CNetUPNPConfig(QWidget *parent = nullptr);
    ~CNetUPNPConfig() override;

protected:
    void readRecord(int nResult) override;
    bool writeRecord() override;

private:
    std::unique_ptr<Ui::CNetUPNPConfig> ui;
    char *m_pConfig = nullptr;
};
