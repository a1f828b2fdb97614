#pragma once

#include "CVideoWidget.h"

class QToolButton;

// A video window for alarm video in a grid: the base window with a stop
// button at the end of its tool bar. The button makes the window active and
// then asks for its stop, as the stop button of the other windows does.
class CAlarmWidget : public CVideoWidget
{
    Q_OBJECT
public:
    CAlarmWidget(QWidget *parent, int number);

    virtual void selectWindow(bool selected);
    QToolButton *stopButton() const { return m_stop; }

public slots:
    void slot_onStopClick();
    void slot_setBtnCheck(Btn_Type_EX type, bool on) override;
    void slot_resetWnd() override;
    void slot_wndMesInfo(WndMessage_type type, int param, QString text) override;

private:
    QToolButton *m_stop;
};
