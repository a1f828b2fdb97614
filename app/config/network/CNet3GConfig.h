#pragma once

#include "CConfigPageBase.h"

#include <memory>

namespace Ui {
class CNet3GConfig;
}

// The device's mobile data connection (type 18, 464 bytes): on/off, network
// type, access point, dial number, account and the connection's address.
class CNet3GConfig : public CConfigPageBase
{
    Q_OBJECT
public:
    static constexpr int Type = 18;
    static constexpr int Length = 464;

    explicit CNet3GConfig(QWidget *parent = nullptr);
    ~CNet3GConfig() override;

public slots:
    void onstateChanged(int state);

protected:
    void readRecord(int nResult) override;
    bool writeRecord() override;

private:
    std::unique_ptr<Ui::CNet3GConfig> ui;
    char *m_pConfig = nullptr;
};
