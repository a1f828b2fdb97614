#include "CPictureAreaPage.h"

#include "CConfigTarget.h"

#include <QDialog>

CPictureAreaPage::CPictureAreaPage(QWidget *parent, const LinkagePageLayout &layout) : CLinkagePage(parent, layout) {}

void CPictureAreaPage::onEnableCheckStatusChanged(int state)
{
    CLinkagePage::onEnableCheckStatusChanged(state);
    if (m_dialog)
        m_dialog->setEnabled(true);
}

void CPictureAreaPage::hideEvent(QHideEvent *event)
{
    // A snapshot still on its way when the page leaves is not wanted.
    m_asked = false;
    CLinkagePage::hideEvent(event);
}

void CPictureAreaPage::onBtnLprInfoSetting()
{
    const CConfigTarget &t = CConfigTarget::current();
    m_asked = true;
    m_askedDevice = t.lDeviceID;
    m_askedChannel = t.nChannel;
    emit catchPicture();
}

void CPictureAreaPage::onUpdateCapturePic(QString strFile)
{
    const CConfigTarget &t = CConfigTarget::current();
    if (!m_asked || !m_dialog || !isVisible() || m_dialog->isVisible() || !readSucceeded())
        return;
    m_asked = false;
    if (t.lDeviceID != m_askedDevice || t.nChannel != m_askedChannel)
        return;
    // Each opening starts from the record.
    handOver(strFile);
    // Modal for the user; the page does not wait on it.
    m_dialog->open();
}
