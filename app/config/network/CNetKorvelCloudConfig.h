#pragma once

#include "CConfigPageBase.h"

#include <memory>

namespace Ui {
class CNetKorvelCloudConfig;
}

// The device's cloud connection service (type 4, 84 bytes): the switch and
// the MTU in bytes; every other byte goes back as read.
class CNetKorvelCloudConfig : public CConfigPageBase
{
    Q_OBJECT
public:
    static constexpr int Type = 4;
    static constexpr int Length = 84;

    explicit CNetKorvelCloudConfig(QWidget *parent = nullptr);
    ~CNetKorvelCloudConfig() override;

public slots:
    void onCheckEnabledChanged(int state);

protected:
    void readRecord(int nResult) override;
    bool writeRecord() override;

private:
    std::unique_ptr<Ui::CNetKorvelCloudConfig> ui;
    char *m_pConfig = nullptr;
};
