#pragma once

#include "CConfigPageBase.h"

#include <memory>

namespace Ui {
class cuartconfig;
}

// The device's serial port: the function it serves (one of the names the
// device offers) and its line settings.
class cuartconfig : public CConfigPageBase
{
    Q_OBJECT
public:
    static constexpr int Type = 67;
    static constexpr int Length = 3308;

    explicit cuartconfig(QWidget *parent = nullptr);
    ~cuartconfig() override;

public slots:
    void onUpdateConfig(int nType, long lDeviceID, int nChannel, char *pConfig, int nResult) override;

protected:
    void showEvent(QShowEvent *event) override;
    bool writeRecord() override;

private:
    std::unique_ptr<Ui::cuartconfig> ui;
    char *m_pConfig = nullptr;
};
