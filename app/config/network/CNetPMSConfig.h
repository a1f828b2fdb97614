#pragma once

#include "CConfigPageBase.h"

#include <memory>

namespace Ui {
class CNetPMSConfig;
}

// The device's PMS service (type 24, 232 bytes): the page switches the
// service on or off at byte 4, where it reads it, and sends the rest of
// the record (server, port, box identifier, phone count) as read.
class CNetPMSConfig : public CConfigPageBase
{
    Q_OBJECT
public:
    static constexpr int Type = 24;
    static constexpr int Length = 232;
    static constexpr size_t EnableOffset = 4;

    explicit CNetPMSConfig(QWidget *parent = nullptr);
    ~CNetPMSConfig() override;

protected:
    void readRecord(int nResult) override;
    bool writeRecord() override;

private:
    std::unique_ptr<Ui::CNetPMSConfig> ui;
    char *m_pConfig = nullptr;
};
