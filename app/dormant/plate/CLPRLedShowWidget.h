#pragma once

#include "CLprFunctionPage.h"
#include "LprRecords.h"

class QLabel;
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
    // The name and unit of the data for a show type (0 free spaces, 1 an
    // amount), translated in the caller's context; other types change nothing.
    static void labelData(const char *context, QLabel *name, QLabel *unit, int showType);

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
