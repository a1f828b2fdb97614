/*
 * Drives the read and save cycle that configuration pages share, leaving only the translation
 * between buffer and form to subclasses. A showing emits getConfig to the configuration window,
 * which copies a good answer into m_buffer and then emits updateConfig. Saving goes the other way:
 * writeRecord fills m_buffer and saveConfig hands it to the window. m_outstanding and m_readOk tie
 * the two directions together, so initConfigBuffer must have run before the first showing. Two
 * free helpers serve the pages: an IPv4 byte swap and a tab style.
 */
#include "CConfigPageBase.h"

#include "CConfigTarget.h"
#include "CDeviceConfigWidget.h"
#include "CGlobalLogic.h"
#include "CSkinManager.h"
#include "ConfigTypes.h"
#include "FancyMessageBox.h"

#include <QComboBox>
#include <QDataStream>
#include <QIODevice>
#include <QTabWidget>

#include <cstring>

CConfigPageBase::CConfigPageBase(QWidget *parent) : CLoadingWidget(parent) {}

CConfigPageBase::~CConfigPageBase()
{
    delete[] m_buffer;
}

void CConfigPageBase::initConfigBuffer(int nType, char **ppBuf, int nLen)
{
    // Only the first valid call takes effect. A repeated call leaves the type, the length and the
    // caller's pointer as they were, so pointers already handed out stay valid until the
    // destructor.
    if (!ppBuf || m_buffer || nLen <= 0)
        return;
    m_buffer = new char[size_t(nLen)];
    std::memset(m_buffer, 0, size_t(nLen));
    m_type = nType;
    m_length = nLen;
    *ppBuf = m_buffer;
}

void CConfigPageBase::showEvent(QShowEvent *event)
{
    CLoadingWidget::showEvent(event);
    setDisabled(true);
    // Pages of type 0, such as the function panel, and of type 75 emit hideLoading at once,
    // without waiting for the answer.
    if (m_type == 0 || m_type == 75)
        emit hideLoading();
    requestRecord();
}

void CConfigPageBase::requestRecord()
{
    // A new read replaces whatever the buffer held for an earlier target: no
    // save until it is answered.
    m_outstanding = true;
    m_readOk = false;
    connectToWindow();
    emit getConfig(m_type, m_buffer, m_length);
}

void CConfigPageBase::connectToWindow()
{
    CDeviceConfigWidget *window = CDeviceConfigWidget::instance();
    if (!window)
        return;
    // This runs at every request, so the old connections go first. Otherwise each showing would
    // add another set, and one save would be sent several times.
    disconnect(this, &CConfigPageBase::getConfig, window, &CDeviceConfigWidget::onGetDeviceConfig);
    disconnect(this, &CConfigPageBase::saveConfig, window, &CDeviceConfigWidget::onSaveDeviceConfig);
    disconnect(window, &CDeviceConfigWidget::updateConfig, this, &CConfigPageBase::onUpdateConfig);
    disconnect(window, &CDeviceConfigWidget::notifySaveConfigResult, this, &CConfigPageBase::onNotifySavedResult);
    disconnect(window, &CDeviceConfigWidget::notifyUpdateConfigResult, this, &CConfigPageBase::onNotifyUpdateResult);
    connect(this, &CConfigPageBase::getConfig, window, &CDeviceConfigWidget::onGetDeviceConfig);
    connect(this, &CConfigPageBase::saveConfig, window, &CDeviceConfigWidget::onSaveDeviceConfig);
    connect(window, &CDeviceConfigWidget::updateConfig, this, &CConfigPageBase::onUpdateConfig);
    connect(window, &CDeviceConfigWidget::notifySaveConfigResult, this, &CConfigPageBase::onNotifySavedResult);
    connect(window, &CDeviceConfigWidget::notifyUpdateConfigResult, this, &CConfigPageBase::onNotifyUpdateResult);
}

bool CConfigPageBase::isOwnAnswer(int nType, long lDeviceID, int nChannel) const
{
    const CConfigTarget &target = CConfigTarget::current();
    return nType == m_type && lDeviceID == target.lDeviceID && nChannel == target.nChannel;
}

void CConfigPageBase::onUpdateConfig(int nType, long lDeviceID, int nChannel, char *, int nResult)
{
    if (!isOwnAnswer(nType, lDeviceID, nChannel))
        return;
    // The flags are settled before readRecord, so an override that asks saveAllowed sees the state
    // of this answer. The page is enabled only after its form is filled.
    m_outstanding = false;
    m_readOk = nResult > 0;
    readRecord(nResult);
    setEnabled(true);
}

void CConfigPageBase::readRecord(int) {}

bool CConfigPageBase::writeRecord()
{
    return true;
}

void CConfigPageBase::onSaveConfig()
{
    if (!saveAllowed())
        return;
    if (!writeRecord())
        return;
    emit saveConfig(m_type, m_buffer, m_length);
}

void CConfigPageBase::onApply()
{
    onSaveConfig();
}

void CConfigPageBase::onOK()
{
    // The page closes whatever onSaveConfig did, even when the save was refused.
    onSaveConfig();
    emit returnToMainPanel();
}

void CConfigPageBase::onNotifyUpdateResult(int nType, int nResult)
{
    // The signal carries no device or channel. The window emits it only for its current target,
    // just before an updateConfig with result 0.
    if (nType != m_type)
        return;
    m_outstanding = false;
    m_readOk = false;
    const QString text = ConfigTypes::readName(m_type) + QStringLiteral(" ") + tr("Get Config") + QStringLiteral(" ") +
                         CGlobalLogic::getErrorText(nResult);
    setEnabled(true);
    FancyMessageBox::showMessage(text);
}

void CConfigPageBase::onNotifySavedResult(int nType, int nResult)
{
    if (nType != m_type)
        return;
    QString text = ConfigTypes::saveName(m_type) + QStringLiteral(" ") + tr("Save Config") + QStringLiteral(" ") +
                   CGlobalLogic::getErrorText(nResult);
    if (nResult == -40 && m_type == 37)
        text = tr("this time  must be greater than 0 seconds");
    FancyMessageBox::showMessage(text);
}

void CConfigPageBase::setChildWidgetsEnabled(bool on, QWidget *cancel)
{
    const QList<QWidget *> children = findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget *child : children) {
        if (child != cancel && child != overlay())
            child->setEnabled(on);
    }
}

bool CConfigPageBase::getCheckedMask(char *pMask, QComboBox *pCombo)
{
    constexpr int MaskSize = 128;
    if (!pMask)
        return false;
    std::memset(pMask, 0, MaskSize);
    bool any = false;
    if (!pCombo)
        return false;
    const int items = std::min(pCombo->count(), MaskSize);
    for (int i = 0; i < items; ++i) {
        // User data 1 stores 1 and counts as checked; 128 is stored too but reads as -128, so it
        // does not make the result true.
        pMask[i] = char(pMask[i] | char(pCombo->itemData(i, Qt::UserRole).toInt()));
        if (static_cast<signed char>(pMask[i]) > 0)
            any = true;
    }
    return any;
}

int toNetworkByteOrder(int nValue)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::BigEndian);
    // On a little-endian machine 0x0A000001 is written as 0A 00 00 01 and read back as 0x0100000A;
    // a big-endian machine returns it unchanged.
    out << qint32(nValue);
    int result = 0;
    std::memcpy(&result, bytes.constData(), sizeof result);
    return result;
}

void useWindowColourBehindTabs(QTabWidget *tabs)
{
    QString sheet =
        QStringLiteral("QTabWidget{background:transparent;} QTabWidget > QStackedWidget{background-color:#MainBack;}");
    // #MainBack is no colour Qt knows, so the skin must replace it before the sheet is set.
    CSkinManager::applySkinToStyleSheet(sheet);
    tabs->setStyleSheet(sheet);
}
