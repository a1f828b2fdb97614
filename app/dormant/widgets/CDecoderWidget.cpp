/*
 * Hands parent and number to CVideoWidget with fixed arguments 5 and 0.
 */
#include "CDecoderWidget.h"

CDecoderWidget::CDecoderWidget(QWidget *parent, int number) : CVideoWidget(parent, number, 5, 0) {}
