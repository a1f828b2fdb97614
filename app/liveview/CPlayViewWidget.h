#pragma once

#include "CVideoWidget.h"

// A plain file-play window: the caption bar collapsed to zero height, so the
// picture fills the window.
class CPlayViewWidget : public CVideoWidget
{
    Q_OBJECT
public:
    CPlayViewWidget(QWidget *parent, int number, int style, int kind);

    virtual void setActiveState(bool active);

public slots:
    void slot_setBtnCheck(Btn_Type_EX, bool) override {}
};
