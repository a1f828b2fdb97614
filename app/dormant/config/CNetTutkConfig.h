#pragma once

#include "CConfigPageBase.h"

namespace Ui {
class CNetTutkConfig;
}

// The device's UID of the peer-to-peer service (configuration type 35),
// shown read-only; a save writes back the switch and the UID as read.
class CNetTutkConfig : public CConfigPageBase
{
    Q_OBJECT
public:
    static constexpr int ConfigType = 35;
    static constexpr int RecordSize = 392;
    static constexpr int EnableOffset = 0;
    static constexpr int UidOffset = 72;
    static constexpr int UidSize = 320;

    explicit CNetTutkConfig(QWidget *parent = nullptr);
    ~CNetTutkConfig() override;

    Ui::CNetTutkConfig *form() const { return m_ui; }

private slots:
    void onStateChanged(int state);

protected:
    void readRecord(int nResult) override;
    bool writeRecord() override;

private:
    Ui::CNetTutkConfig *m_ui;
    char *m_config = nullptr;
};
