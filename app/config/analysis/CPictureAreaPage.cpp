#include "CPictureAreaPage.h"

#include <QDialog>

CPictureAreaPage::CPictureAreaPage(QWidget *parent, const LinkagePageLayout &layout) : CLinkagePage(parent, layout) {}

void CPictureAreaPage::onEnableCheckStatusChanged(int state)
{
    CLinkagePage::onEnableCheckStatusChanged(state);
    if (m_dialog)
        m_dialog->setEnabled(true);
}

void CPictureAreaPage::onBtnLprInfoSetting()
{
    emit catchPicture();
}

void CPictureAreaPage::onUpdateCapturePic(QString strFile)
{
    if (!m_dialog || !isVisible() || m_dialog->isVisible() || !readSucceeded())
        return;
    // Each opening starts from the record.
    handOver(strFile);
    // Modal for the user; the page does not wait on it.
    m_dialog->open();
}
