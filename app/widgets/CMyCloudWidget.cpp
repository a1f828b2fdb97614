/*
 * Builds the generated form and destroys it here, where its type is complete.
 */
#include "CMyCloudWidget.h"

#include "ui_CMyCloudWidget.h"

CMyCloudWidget::CMyCloudWidget(QWidget *parent) : QWidget(parent), m_ui(new Ui::CMyCloudWidget)
{
    m_ui->setupUi(this);
}

CMyCloudWidget::~CMyCloudWidget() = default;
