#pragma once

#include "CConfigPageBase.h"

#include <memory>

namespace Ui {
class CNetDomainServerSetConfig;
}

// The device's domain server (type 28, 228 bytes): the switch, the server's
// name and port and the account the device presents.
class CNetDomainServerSetConfig : public CConfigPageBase
{
    Q_OBJECT
public:
    static constexpr int Type = 28;
    static constexpr int Length = 228;

    explicit CNetDomainServerSetConfig(QWidget *parent = nullptr);
    ~CNetDomainServerSetConfig() override;

public slots:
    void onStateChanged(int state);

protected:
    void readRecord(int nResult) override;
    bool writeRecord() override;

private:
    std::unique_ptr<Ui::CNetDomainServerSetConfig> ui;
    char *m_pConfig = nullptr;
};
