#pragma once

#include "CLinkagePage.h"

namespace Ui {
class CBlurCheckAlarmConfig;
}

// The "Blur Detect" tab of the intelligent alarms: whether the device
// watches the channel's picture for blur, how often and at which level (1 to
// 6), and its linkage (configuration type 73, 2588 bytes; the linkage block
// from offset 32 to the end). The container supplies the buttons, so the
// page's own are hidden.
class CBlurCheckAlarmConfig : public CLinkagePage
{
    Q_OBJECT
public:
    static constexpr int Type = 73;
    static constexpr int Size = 2588;
    static constexpr size_t Level = 24, CheckFrequency = 28;

    explicit CBlurCheckAlarmConfig(QWidget *parent = nullptr);
    ~CBlurCheckAlarmConfig() override;

public slots:
    // The check frequency is editable exactly when state is not 0.
    void onStateChanged(int state);

protected:
    void readOwn(const ConfigRecord &r) override;
    void writeOwn(ConfigRecord &r) override;

private:
    Ui::CBlurCheckAlarmConfig *m_ui;
};
