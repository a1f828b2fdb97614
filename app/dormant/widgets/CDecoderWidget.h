#pragma once

#include "CVideoWidget.h"

// A decoder video window: a video window of style 5 whose behaviour is all
// the base window's.
class CDecoderWidget : public CVideoWidget
{
    Q_OBJECT
public:
    CDecoderWidget(QWidget *parent, int number);
};
