/*
 * Keeps the verdict of collect() in m_refused, so that trySave() can report it after
 * onSaveConfig().
 */
#include "CAlarmEventPage.h"

bool CAlarmEventPage::trySave()
{
    // Cleared first, or a save that does not reach writeRecord() would repeat an earlier refusal.
    m_refused = false;
    onSaveConfig();
    return !m_refused;
}

void CAlarmEventPage::onOkUnlessRefused()
{
    if (trySave())
        emit returnToMainPanel();
}

bool CAlarmEventPage::writeRecord()
{
    m_refused = !collect();
    return !m_refused;
}
