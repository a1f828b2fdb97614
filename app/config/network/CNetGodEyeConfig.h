#pragma once

#include "CConfigPageBase.h"

#include <memory>

namespace Ui {
class CNetGodEyeConfig;
}

// The device's God Eye platform service (type 29, 140 bytes): the switch and
// the address and port of the main and of the extra server.
class CNetGodEyeConfig : public CConfigPageBase
{
    Q_OBJECT
public:
    static constexpr int Type = 29;
    static constexpr int Length = 140;

    explicit CNetGodEyeConfig(QWidget *parent = nullptr);
    ~CNetGodEyeConfig() override;

public slots:
    void onStateChanged(int state);

protected:
    void readRecord(int nResult) override;
    bool writeRecord() override;

private:
    std::unique_ptr<Ui::CNetGodEyeConfig> ui;
    char *m_pConfig = nullptr;
};
