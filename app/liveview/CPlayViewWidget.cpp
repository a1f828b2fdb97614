/*
 * Flattens the inherited caption bar and passes activation to the base's selection, with its
 * second flag false.
 */
#include "CPlayViewWidget.h"

CPlayViewWidget::CPlayViewWidget(QWidget *parent, int number, int style, int kind)
    : CVideoWidget(parent, number, style, kind)
{
    bar()->raise();
    bar()->setFixedHeight(0);
}

void CPlayViewWidget::setActiveState(bool active)
{
    CVideoWidget::setSelected(active, false);
}
