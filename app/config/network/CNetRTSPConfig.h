#pragma once

#include "CConfigPageBase.h"

#include <memory>

namespace Ui {
class CNetRTSPConfig;
}

// The device's RTSP service and port, in the RTSP block of its own copy of
// the common network record (type 12): the library sends only that block.
// The port is checked against the service ports this page's read returned.
class CNetRTSPConfig : public CConfigPageBase
{
    Q_OBJECT
public:
    static constexpr int Type = 12;
    static constexpr int Length = 3024;

    explicit CNetRTSPConfig(QWidget *parent = nullptr);
    ~CNetRTSPConfig() override;

public slots:
    void onCheckEnabledChanged(int state);
    void onPortChanged(int oldPos, int newPos);

protected:
    void readRecord(int nResult) override;
    bool writeRecord() override;

private:
    std::unique_ptr<Ui::CNetRTSPConfig> ui;
    char *m_pConfig = nullptr;
};
