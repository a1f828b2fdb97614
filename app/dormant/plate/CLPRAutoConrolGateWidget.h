#pragma once

#include "CLprFunctionPage.h"
#include "LprRecords.h"

namespace Ui {
class CLPRAutoConrolGateWidget;
}

// "Auto Control Gate": whether the camera opens the entry gate and the exit
// gate by itself.
class CLPRAutoConrolGateWidget : public CLprFunctionPage
{
    Q_OBJECT
public:
    explicit CLPRAutoConrolGateWidget(QWidget *parent = nullptr);
    ~CLPRAutoConrolGateWidget() override;

    Ui::CLPRAutoConrolGateWidget *form() const { return m_ui; }
    const LprAutoControlGateRecord &record() const { return m_record; }

protected:
    void showRecord() override;
    void collectRecord() override;

private:
    Ui::CLPRAutoConrolGateWidget *m_ui;
    LprAutoControlGateRecord m_record;
};
