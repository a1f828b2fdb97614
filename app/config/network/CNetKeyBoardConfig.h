#pragma once

#include "CConfigPageBase.h"

#include <memory>

namespace Ui {
class CNetKeyBoardConfig;
}

// The device's network keyboard (type 30, 2104 bytes): on/off, the
// transfer protocol and its port, the keyboard protocol and address. The
// protocols are offered as the device lists them (at most 32 names each,
// whatever count it reports) and stored by name.
class CNetKeyBoardConfig : public CConfigPageBase
{
    Q_OBJECT
public:
    static constexpr int Type = 30;
    static constexpr int Length = 2104;

    explicit CNetKeyBoardConfig(QWidget *parent = nullptr);
    ~CNetKeyBoardConfig() override;

public slots:
    void onStateChanged(int state);

protected:
    void readRecord(int nResult) override;
    bool writeRecord() override;

private:
    std::unique_ptr<Ui::CNetKeyBoardConfig> ui;
    char *m_pConfig = nullptr;
};
