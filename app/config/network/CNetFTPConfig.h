#pragma once

#include "CConfigPageBase.h"

#include <memory>

namespace Ui {
class CNetFTPConfig;
}

// The device's FTP upload client (type 7, 472 bytes): server, port,
// anonymous or named login, largest file and remote directory.
class CNetFTPConfig : public CConfigPageBase
{
    Q_OBJECT
public:
    static constexpr int Type = 7;
    static constexpr int Length = 472;

    explicit CNetFTPConfig(QWidget *parent = nullptr);
    ~CNetFTPConfig() override;

public slots:
    void onCheckEnabledChanged(int state);
    void oncheckBoxAnonymousChanged(int state);
    void onServerPortChanged(int oldPos, int newPos);

protected:
    void readRecord(int nResult) override;
    bool writeRecord() override;

private:
    std::unique_ptr<Ui::CNetFTPConfig> ui;
    char *m_pConfig = nullptr;
};
