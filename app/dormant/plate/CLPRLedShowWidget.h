#pragma once

#include "CLprFunctionPage.h"
#include "LprRecords.h"

namespace Ui {
class CLPRLedShowWidget;
}

// One line of the LED screen: free parking spaces or an amount to pay, on
// the first or the second line, shown for an interval in seconds.
class CLPRLedShowWidget : public CLprFunctionPage
{
    Q_OBJECT
public:
    explicit CLPRLedShowWidget(QWidget *parent = nullptr);
    ~CLPRLedShowWidget() override;

    Ui::CLPRLedShowWidget *form() const { return m_ui; }
    const LprLedShowRecord &record() const { return m_record; }

public slots:
    void onShowTypeChanged(int index);
    void onLineNoChanged(int index);

protected:
    void showRecord() override;
    void collectRecord() override;

private:
    Ui::CLPRLedShowWidget *m_ui;
    LprLedShowRecord m_record;
};
