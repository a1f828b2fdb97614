/*
 * Declares a page that edits a switch and a port inside a larger record: the overridden readRecord
 * and writeRecord carry the values, and onstateChanged ties the port edit to the switch.
 */
#pragma once

#include "CConfigPageBase.h"

#include <memory>

namespace Ui {
class CNetMobileConfig;
}

// The device's mobile monitoring service and its port (type 19, 208 bytes).
class CNetMobileConfig : public CConfigPageBase
{
    Q_OBJECT
public:
    static constexpr int Type = 19;
    static constexpr int Length = 208;

    explicit CNetMobileConfig(QWidget *parent = nullptr);
    ~CNetMobileConfig() override;

public slots:
    void onstateChanged(int state);

protected:
    void readRecord(int nResult) override;
    bool writeRecord() override;

private:
    std::unique_ptr<Ui::CNetMobileConfig> ui;
    char *m_pConfig = nullptr;
};
