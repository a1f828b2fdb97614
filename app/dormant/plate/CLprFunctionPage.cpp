/*
 * Runs the read and apply cycle of a page around one exchange and one record buffer. Showing the
 * page lends the buffer for a read, and a good answer goes to showRecord(); Apply fills the same
 * buffer through collectRecord() and sends it. Neither request starts while the other is pending,
 * because both use that one buffer.
 */
#include "CLprFunctionPage.h"

#include "CLprFunctionExchange.h"
#include "FancyMessageBox.h"

#include <QCoreApplication>

CLprFunctionPage::CLprFunctionPage(int code, void *record, int size, const Texts &texts, QWidget *parent)
    : QWidget(parent), m_exchange(new CLprFunctionExchange(code, this)), m_record(record), m_size(size), m_texts(texts)
{
    connect(m_exchange, &CLprFunctionExchange::readAnswered, this, &CLprFunctionPage::onRead);
    connect(m_exchange, &CLprFunctionExchange::writeAnswered, this, &CLprFunctionPage::onWrite);
}

void CLprFunctionPage::setDeviceChannel(long device, int channel)
{
    m_exchange->setDeviceChannel(device, channel);
}

void CLprFunctionPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The record is lent to the library until the answer.
    if (!m_exchange->readPending() && !m_exchange->writePending())
        m_exchange->read(m_record, m_size);
}

void CLprFunctionPage::onBtnApply()
{
    // Neither a write over a record the library is still filling, nor a
    // second write before the first one's answer.
    if (m_exchange->readPending() || m_exchange->writePending())
        return;
    collectRecord();
    // A refused write brings no answer, so the failure toast has to come from here; written() is
    // not called in that case.
    if (!m_exchange->write(m_record, m_size))
        toast(m_texts.writeFailed);
}

void CLprFunctionPage::onRead(int result)
{
    if (result <= 0) {
        toast(m_texts.readFailed);
        return;
    }
    toast(m_texts.readOk);
    showRecord();
}

void CLprFunctionPage::onWrite(int result)
{
    toast(result > 0 ? m_texts.writeOk : m_texts.writeFailed);
    written(result > 0);
}

void CLprFunctionPage::toast(const char *text) const
{
    if (text)
        FancyMessageBox::showMessage(QCoreApplication::translate(metaObject()->className(), text));
}
