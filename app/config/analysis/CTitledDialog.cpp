#include "CTitledDialog.h"

#include "CBoxDialog.h"

CTitledDialog::CTitledDialog(QWidget *parent, Qt::WindowFlags flags, bool rounded)
    : QDialog(parent, flags), m_rounded(rounded)
{
}

void CTitledDialog::paintEvent(QPaintEvent *event)
{
    CBoxDialog::paintTitle(*this, CBoxDialog::TitleLook::Skinned, windowTitle());
    QDialog::paintEvent(event);
}

void CTitledDialog::resizeEvent(QResizeEvent *event)
{
    if (m_rounded)
        setMask(CBoxDialog::cornerMask(size(), CBoxDialog::TitleLook::Skinned));
    QDialog::resizeEvent(event);
}
