/*
 * Fills a widget from its generated form and keeps no form pointers.
 */
#include "COverPlayDisPlayWidget.h"

#include "ui_COverPlayDisPlayWidget.h"

COverPlayDisPlayWidget::COverPlayDisPlayWidget(QWidget *parent) : QWidget(parent)
{
    Ui::COverPlayDisPlayWidget ui;
    ui.setupUi(this);
}
