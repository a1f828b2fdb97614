/*
 * Stands between the configuration pages and the library facade: it owns the page stack, follows
 * the device picked in the tree and routes requests and answers. Each read or write travels in a
 * buffer lent by the facade, so an answer that arrives after its page is gone touches no page
 * memory. Read answers are matched by the address of that buffer, write answers by device, channel
 * and type. Most page traffic must concern the current device and channel, held in m_lDeviceID and
 * m_nChannel. A rebinding therefore updates these first, then the panel's target, and only then
 * refreshes the page on show.
 */
#include "CDeviceConfigWidget.h"

#include "CConfigPageBase.h"
#include "CConfigTarget.h"
#include "CDeviceConfigPanel.h"
#include "CDeviceTreeWidget.h"
#include "CGlobalLogic.h"
#include "CMessageBox.h"
#include "CModelManager.h"
#include "CSkinManager.h"
#include "ConfigLog.h"
#include "ConfigRestart.h"
#include "ConfigTypes.h"
#include "FancyMessageBox.h"
#include "FixedText.h"
#include "HandOver.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QStackedLayout>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// The pointer clears itself when the window is destroyed, so pages that ask for the instance at
// each request get null instead of a dangling address.
QPointer<CDeviceConfigWidget> s_instance;

CGlobalLogic *facade()
{
    return CGlobalLogic::Instance();
}

} // namespace

CDeviceConfigWidget::CDeviceConfigWidget(QWidget *parent, const QList<ConfigPageEntry> &pages) : CDropWidget(parent)
{
    setObjectName(QStringLiteral("MainWidget_CDeviceConfigWidget"));
    s_instance = this;
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    m_deviceTree = new CDeviceTreeWidget(this, 8);
    m_deviceTree->setMinimumSize(200, 200);
    m_deviceTree->setMaximumSize(200, 65535);
    m_deviceTree->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    layout->addWidget(m_deviceTree);
    m_stack = new QStackedLayout();
    layout->addLayout(m_stack);
    m_panel = new CDeviceConfigPanel(this);
    m_panel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The function rows wrap where the window is too narrow for them; the
    // panel then scrolls instead of hiding the rows that do not fit.
    m_panelScroll = new QScrollArea(this);
    m_panelScroll->setObjectName(QStringLiteral("DeviceConfigPanelScroll"));
    m_panelScroll->setFrameShape(QFrame::NoFrame);
    m_panelScroll->setWidgetResizable(true);
    m_panelScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_panelScroll->setWidget(m_panel);
    m_panelScroll->viewport()->setAutoFillBackground(false);
    m_stack->addWidget(m_panelScroll);
    // The pages must exist before setAvailableFunctions below, which offers just the functions
    // registered in m_pages.
    addPages(pages);

    const QString skin = CSkinManager::skinPath();
    for (const CDeviceConfigPanel::Function &f : CDeviceConfigPanel::functions()) {
        const QIcon icon(skin + QStringLiteral("/buttons/") + QLatin1String(f.icon) + QStringLiteral(".png"));
        m_panel->appendFunction(f.group, tr(f.caption), tr(f.hint), icon, f.id, QLatin1String(f.key));
    }
    m_panel->setAvailableFunctions(m_pages.keys());

    CGlobalLogic *logic = facade();
    connect(logic, &CGlobalLogic::updateDeviceUpgradeProgress, m_panel,
            &CDeviceConfigPanel::onUpdateDeviceUpgradeProgress);
    connect(logic, &CGlobalLogic::deviceConfigUpdated, this, &CDeviceConfigWidget::onDeviceConfigUpdate);
    connect(logic, &CGlobalLogic::deviceConfigSaved, this, &CDeviceConfigWidget::onDeviceConfigSaved);
    connect(logic, &CGlobalLogic::deviceConfigGetEncodeBitRateValue, this,
            &CDeviceConfigWidget::onDeviceConfigGetEncodeBitRateValue);
    connect(logic, &CGlobalLogic::getQualifiedRate, this, &CDeviceConfigWidget::onUpdateQualifiedRate);
    connect(logic, &CGlobalLogic::updateDeviceDisconnectStatus, this,
            &CDeviceConfigWidget::onUpdateDeviceDisconnectStatus);
    connect(logic, &CGlobalLogic::capturePictureByDeviceConfig, this,
            &CDeviceConfigWidget::onCapturePictureByDeviceConfig);
    // The window rebinds first, the panel after it.
    connect(m_deviceTree, &CDeviceTreeWidget::channelClicked, this, &CDeviceConfigWidget::onBindDeviceChannel);
    // The panel needs its own connection because onBindDeviceChannel calls it only on the path
    // that refreshes the current page; where it just returns to the main panel, or nothing
    // changed, the rebinding comes from here.
    connect(m_deviceTree, &CDeviceTreeWidget::channelClicked, m_panel, &CDeviceConfigPanel::onBindDeviceChannel);
    connect(this, &CDeviceConfigWidget::bindDeviceChannel, this, &CDeviceConfigWidget::onBindDeviceChannel);
    connect(this, &CDeviceConfigWidget::bindDeviceChannel, m_panel, &CDeviceConfigPanel::onBindDeviceChannel);
    connect(m_panel, &CDeviceConfigPanel::functionSelected, this, &CDeviceConfigWidget::onFunctionSelected);
    qCDebug(lcConfig) << "CDeviceConfigWidget    end";
}

CDeviceConfigWidget::~CDeviceConfigWidget()
{
    // Outstanding requests keep their lent buffers: the library may still
    // write into them, and the facade frees them once it stopped the library.
    if (s_instance == this)
        s_instance = nullptr;
}

CDeviceConfigWidget *CDeviceConfigWidget::instance()
{
    return s_instance.data();
}

void CDeviceConfigWidget::addPages(const QList<ConfigPageEntry> &pages)
{
    for (const ConfigPageEntry &entry : pages) {
        // An entry that yields no widget registers no ids, so its functions stay hidden in the
        // panel.
        QWidget *widget = entry.make ? entry.make(this) : nullptr;
        if (!widget)
            continue;
        m_stack->addWidget(widget);
        // Several functions may share one page; an id that occurs again goes to the later entry.
        for (int id : entry.functionIds)
            m_pages.insert(id, widget);
        // Widgets that are not configuration pages are accepted too, but only the base class has
        // the signal that leads back to the panel.
        if (auto *page = qobject_cast<CConfigPageBase *>(widget))
            connect(page, &CConfigPageBase::returnToMainPanel, this, &CDeviceConfigWidget::onReturnMainPanel);
    }
}

QWidget *CDeviceConfigWidget::panelPage() const
{
    return m_panelScroll;
}

void CDeviceConfigWidget::selectDevice(long lDeviceID)
{
    m_deviceTree->selectDevice(lDeviceID);
}

void CDeviceConfigWidget::showEvent(QShowEvent *event)
{
    // The window opens on the function panel each time, whichever page was left on show.
    m_stack->setCurrentWidget(m_panelScroll);
    CDropWidget::showEvent(event);
}

void CDeviceConfigWidget::onFunctionSelected(int nFunctionID)
{
    // Making a page current shows it, and its showEvent then requests the record. An id without a
    // page leaves the stack as it is.
    if (QWidget *widget = m_pages.value(nFunctionID))
        m_stack->setCurrentWidget(widget);
}

void CDeviceConfigWidget::onReturnMainPanel()
{
    m_stack->setCurrentWidget(m_panelScroll);
}

bool CDeviceConfigWidget::isPageVisible(int nFunctionID) const
{
    const QWidget *widget = m_pages.value(nFunctionID);
    return widget && widget->isVisible();
}

void CDeviceConfigWidget::onGetDeviceConfig(int nType, char *pBuf, int nLen)
{
    if (m_lDeviceID <= 0 || !pBuf || nLen <= 0)
        return;
    // Type 50 needs a kind. With 0 alarm inputs, 4 analog and 8 digital channels, channel 4 gives
    // 1 and channel 3 stays at -1; a device with alarm inputs gives 0 for each channel.
    int extra = -1;
    if (nType == 50) {
        const Halvo_DeviceInfo info = CConfigTarget::deviceRecord(m_lDeviceID);
        if (info.AlarmInputChan != 0)
            extra = 0;
        else if (info.DigitalChan > 0 && m_nChannel >= info.AnalogChan)
            extra = 1;
    }
    // sender() is the page whose signal runs this slot, and null when the slot is called directly.
    // sendRead keeps it to notice a page destroyed before its answer.
    sendRead(sender(), m_nChannel, nType, pBuf, nLen, extra);
}

void CDeviceConfigWidget::onGetDeviceConfigFor(int nChannel, int nType, char *pBuf, int nLen, int nKind)
{
    if (m_lDeviceID <= 0 || !pBuf || nLen <= 0)
        return;
    // The channel may differ from the current one. routeReadAnswer then lets the answer through
    // only for type 64, or for type 65 on channel -1.
    sendRead(sender(), nChannel, nType, pBuf, nLen, nKind);
}

void CDeviceConfigWidget::sendRead(QObject *requester, int nChannel, int nType, char *pBuf, int nLen, int nKind)
{
    char *lent = facade()->lendConfigBuffer(nLen);
    PendingRead request;
    request.requester = requester;
    request.hadRequester = requester != nullptr;
    request.destination = pBuf;
    request.length = nLen;
    request.type = nType;
    request.device = m_lDeviceID;
    request.channel = nChannel;
    // Registered before the request goes out, so the answer finds its entry however early it
    // comes. The lent address is the key, which keeps two reads of the same type apart.
    m_reads[lent] = request;
    if (facade()->getDeviceConfig(m_lDeviceID, nChannel, nType, lent, nLen, nKind) <= 0) {
        // Refused: no answer will come.
        m_reads.erase(lent);
        release(lent);
    }
}

void CDeviceConfigWidget::onSaveDeviceConfig(int nType, char *pBuf, int nLen)
{
    sendWrite(nType, pBuf, nLen);
}

void CDeviceConfigWidget::onClearPboneInfoNum(int nType, char *pBuf, int nLen)
{
    sendWrite(nType, pBuf, nLen);
}

void CDeviceConfigWidget::sendWrite(int nType, const char *pBuf, int nLen)
{
    if (m_lDeviceID <= 0 || !pBuf || nLen <= 0)
        return;
    // The library copies the record later, on its own thread: it gets a
    // copy that no edit of the page can change meanwhile.
    const int room = ConfigTypes::writeRoom(nType, nLen);
    char *lent = facade()->lendConfigBuffer(room);
    std::memcpy(lent, pBuf, size_t(nLen));
    // Entered before the call so that an early answer finds it. The pop_back on refusal relies on
    // this entry still being the last one.
    m_writes.push_back(PendingWrite{lent, m_lDeviceID, m_nChannel, nType});
    if (facade()->setDeviceConfig(m_lDeviceID, m_nChannel, nType, lent, nLen) <= 0) {
        m_writes.pop_back();
        release(lent);
    }
}

void CDeviceConfigWidget::release(const char *buffer)
{
    facade()->releaseConfigBuffer(buffer);
}

bool CDeviceConfigWidget::takeRead(const char *buffer, PendingRead &out)
{
    const auto it = m_reads.find(buffer);
    if (it == m_reads.end())
        return false;
    out = it->second;
    // Removing the entry makes each request answerable once; a second answer with the same address
    // is no longer taken as ours.
    m_reads.erase(it);
    return true;
}

void CDeviceConfigWidget::onDeviceConfigUpdate(long lDeviceID, int nChannel, int nType, const char *pConfig, int nLen,
                                               int nResult)
{
    qCDebug(lcConfig) << "CDeviceConfigWidget----->>> before";
    PendingRead request;
    // The facade signals the answers of all requesters, so the buffer address decides whether this
    // one belongs to the window. A foreign buffer must not be released here.
    const bool ours = pConfig && takeRead(pConfig, request);
    const auto wifi = std::find(m_wifiSearches.begin(), m_wifiSearches.end(), pConfig);
    const bool wifiSearch = pConfig && wifi != m_wifiSearches.end();
    if (wifiSearch)
        m_wifiSearches.erase(wifi);
    if (!ours && !wifiSearch)
        return; // another requester's answer (the live view's, a page gone)
    handover::received(pConfig);
    routeReadAnswer(lDeviceID, nChannel, nType, pConfig, nLen, nResult, ours ? &request : nullptr);
    // Released on each route, even when the answer was dropped. Slots that receive pConfig itself
    // must therefore finish with it before they return.
    release(pConfig);
}

void CDeviceConfigWidget::routeReadAnswer(long lDeviceID, int nChannel, int nType, const char *pConfig, int nLen,
                                          int nResult, const PendingRead *request)
{
    // Type 64 is accepted for any channel of the current device, and type 65 also for channel -1;
    // other types need the exact channel.
    const bool current =
        lDeviceID == m_lDeviceID && (nChannel == m_nChannel || nType == 64 || (nChannel == -1 && nType == 65));
    if (!current)
        return;
    // A device search reports its protocol kind in the length's place; its
    // record is the request's whole buffer.
    const bool search = nType == 65;
    // The answer must be the one of this request: its type, within its room.
    if (request && (request->type != nType || (!search && (nLen > request->length || nLen < 0))))
        return;
    // Without a request this is the answer to a Wi-Fi search, which must be type 22 with exactly
    // 4484 bytes.
    if (!request && (nType != 22 || nLen != 4484))
        return;
    // Handled before the failure test, so the receiver gets good and bad results alike, and no
    // page is notified.
    if (nType == 9) {
        emit updateDDNSStatus(lDeviceID, nChannel, 9, const_cast<char *>(pConfig), nResult);
        return;
    }
    // For type 50 a result of -1 still counts as an answer, while -2 or 0 fails as with other
    // types.
    const bool failed = nResult <= 0 && !(nType == 50 && nResult == -1);
    if (failed) {
        // The error text goes first, then an update with result 0 that lets the page call
        // readRecord and enable itself. The single zero byte only stands in for a record, so
        // receivers must check the result before reading it.
        emit notifyUpdateConfigResult(nType, nResult);
        char empty[1] = {0};
        emit updateConfig(nType, lDeviceID, nChannel, empty, 0);
        return;
    }
    const int expected = ConfigTypes::expectedAnswerLength(nType);
    // A negative expected length means there is nothing to compare, and types above 252 skip the
    // test. Otherwise a mismatch drops the answer before it reaches the page's record.
    if (nType <= 252 && expected >= 0 && nLen != expected)
        return;
    // Only now does the requester's record change: this is its answer, for
    // the current target, of the right size.
    const bool requesterGone = request && request->hadRequester && request->requester.isNull();
    // A page that was destroyed has freed its buffer, so nothing is copied then. A request that
    // had no sender from the start is still served. A search copies its full request length,
    // because nLen holds the protocol kind.
    if (request && request->destination && !requesterGone)
        std::memcpy(request->destination, pConfig, size_t(search ? request->length : nLen));
    char *data = const_cast<char *>(pConfig);
    // Types with a signal of their own return here and never reach updateConfig; type 69 breaks
    // out and is reported both ways.
    switch (nType) {
    case 22:
        emit getSeviceWifiDevices(data);
        return;
    case 62:
        emit updateUserManagerInfo(lDeviceID, nChannel, 62, data, nResult);
        return;
    case 64:
        emit updateDigRemoteChannelConfig(lDeviceID, nChannel, 64, data, nResult);
        return;
    case 65:
        emit updateDigRemoteChannelSearchDevice(lDeviceID, nChannel, 65, data, nResult, nLen);
        return;
    case 69:
        emit updateDeviceExportConfig(lDeviceID, nChannel, 69, data, nResult);
        break;
    default:
        break;
    }
    // Slots get a private copy that lasts until the emit returns. At least one byte is allocated,
    // so an empty answer still has a valid pointer; nLen cannot be negative here.
    const std::unique_ptr<char[]> copy(new char[size_t(std::max(nLen, 1))]);
    std::memcpy(copy.get(), pConfig, size_t(nLen));
    emit updateConfig(nType, lDeviceID, nChannel, copy.get(), 1);
}

void CDeviceConfigWidget::onDeviceConfigSaved(long lDeviceID, int nChannel, int nType, int nResult)
{
    // The write's copy is no longer needed once its answer came.
    const auto write = std::find_if(m_writes.begin(), m_writes.end(), [&](const PendingWrite &w) {
        return w.device == lDeviceID && w.channel == nChannel && w.type == nType;
    });
    // The answer names no buffer, so the first entry with the same device, channel and type is
    // released; among equal writes that is the oldest.
    if (write != m_writes.end()) {
        release(write->lent);
        m_writes.erase(write);
    }
    // Types 25, 6, 10, 66 and 36 have their own receivers and are reported for any device, before
    // the comparison with the current target further down.
    if (nType == 25) {
        emit updateNetPMSClearPhoneInfoNum(nResult);
        return;
    }
    if (nType == 6) {
        emit updateNetEmailTestResult(lDeviceID, nChannel, nResult);
        return;
    }
    // There is no return here: when the target is still current, a result of types 55 to 61 also
    // reaches the general handling below.
    if (nType >= 55 && nType <= 61)
        emit updateUserManagerResult(lDeviceID, nChannel, nType, nResult);
    if (nType == 10) {
        emit updateDDNSStatus(lDeviceID, nChannel, 10, nullptr, nResult);
        return;
    }
    if (nType == 66) {
        emit updateDigitalChannelModifyDeviceIP(lDeviceID, nChannel, 66, nResult);
        return;
    }
    if (nType == 36) {
        emit updateSaveOpertionStorageInfoResult(lDeviceID, nChannel, 36, nResult);
        return;
    }
    // From here on the answer speaks to the page on show: one of another
    // device or channel (a page left before its answer) is not shown there,
    // and its restart question is never asked about the wrong device.
    if (lDeviceID != m_lDeviceID || nChannel != m_nChannel)
        return;
    // This case replaces the general error text, so the page gets no result signal as well.
    if (nType == 42 && nResult == -40) {
        FancyMessageBox::showMessage(tr("channel name is too long"));
        return;
    }
    // Only -100 leads to the restart question at the end. Other results go to the page, and type
    // 69 also reports to the import receiver.
    if (nResult != -100) {
        emit notifySaveConfigResult(nType, nResult);
        if (nType == 69)
            emit updateDeviceImportConfigResult(lDeviceID, nChannel, 69, nResult);
        if (nType == 63 && nResult > 0)
            CModelManager::Instance()->requestDecoderStatus(lDeviceID);
        return;
    }
    // An import that ends with -100 is left to its own receiver, without the general restart
    // question.
    if (nType == 69) {
        emit updateDeviceImportConfigResult(lDeviceID, nChannel, 69, nResult);
        return;
    }
    ConfigRestart::ask(lDeviceID, tr("Save Config") + CGlobalLogic::getErrorText(-100), QStringLiteral(","));
}

void CDeviceConfigWidget::onBindDeviceChannel(long lDeviceID, int nChannel)
{
    if (lDeviceID != m_lDeviceID || nChannel != m_nChannel) {
        bool known = false;
        const Halvo_DeviceInfo previous = CConfigTarget::deviceRecord(m_lDeviceID, &known);
        // An unreadable previous device counts as type 0, so the comparison below treats the
        // change as one from type 0.
        const int previousType = known ? previous.DeviceType : 0;
        // Set before the panel is rebound, because that leads straight to onGetDeviceConfig, which
        // addresses its request with these members.
        m_lDeviceID = lDeviceID;
        m_nChannel = nChannel;
        const Halvo_DeviceInfo info = CConfigTarget::deviceRecord(lDeviceID, &known);
        if (nChannel == -1) {
            onReturnMainPanel();
        } else if (!known || !CConfigTarget::isMakerVendor(info.Vendor)) {
            onReturnMainPanel();
        } else {
            // With 0 analog and 4 digital channels, picking channel 1 leaves the open page for the
            // panel. With two channels or fewer the page may stay open and is read again below.
            if (info.AnalogChan + info.DigitalChan > 2 && nChannel >= 0)
                onReturnMainPanel();
            const bool channelPage = isPageVisible(40) || isPageVisible(42) || isPageVisible(41);
            // The pages of functions 40 to 42 close when the device type changes, those of 32 and
            // 52 at each change of target.
            if ((info.DeviceType != previousType && channelPage) || isPageVisible(32) || isPageVisible(52)) {
                onReturnMainPanel();
            } else {
                // The panel writes the target that pages compare answers with, so it must be bound
                // before the page asks again.
                m_panel->onBindDeviceChannel(lDeviceID, nChannel);
                onUpdateCurrentConfigPage();
            }
        }
    }
    m_lDeviceID = lDeviceID;
    m_nChannel = nChannel;
    // Emitted for each binding, even when device and channel are the same as before.
    emit deviceChanged(lDeviceID, nChannel);
}

void CDeviceConfigWidget::onDeviceConfigGetEncodeBitRateValue(long lDeviceID, int nChannel, int nStream,
                                                              QByteArray values, int nPreset)
{
    // The answers carry no request of their own: one for another device or
    // channel (a late one after the user moved on) is not the page's.
    if (lDeviceID != m_lDeviceID || nChannel != m_nChannel)
        return;
    // Device and channel are dropped from the signal, since only answers for the current pair get
    // this far.
    emit updateEncodeBitRateValue(nStream, values, nPreset);
}

void CDeviceConfigWidget::onUpdateQualifiedRate(long lDeviceID, int nChannelID, int nStreamType, QByteArray rate)
{
    if (lDeviceID != m_lDeviceID || nChannelID != m_nChannel)
        return;
    emit updateQualifiedRate(nStreamType, rate);
}

void CDeviceConfigWidget::onUpdateCurrentConfigPage()
{
    if (QWidget *widget = m_stack->currentWidget()) {
        // Hiding and showing again triggers the page's showEvent, which requests the record for
        // the new target. While the window itself is hidden no such event comes, and the read
        // waits until the page is shown.
        widget->hide();
        widget->show();
    }
}

void CDeviceConfigWidget::ongetCodeStearmValue(char *pEncode, int nChannel, int nStream, int *pPrevious)
{
    facade()->getDeviceEncodeConfigBitRateValue(m_lDeviceID, pEncode, nChannel, nStream, pPrevious);
}

void CDeviceConfigWidget::ongetCodeStearmValueByFrameChanged(char *pEncode, int nChannel, char *pFormat, int nStream,
                                                             int *)
{
    facade()->getDeviceEncodeConfigBitRateValueByFrameChanged(m_lDeviceID, pEncode, nChannel, pFormat, nStream);
}

// The argument is not used. The lent address is remembered because it is the only way
// onDeviceConfigUpdate can tell this answer from another requester's; a null result leaves nothing
// to wait for.
void CDeviceConfigWidget::onSearchWifiDevices(char *)
{
    // The list comes back in a buffer the facade lends (type 22).
    if (const char *lent = facade()->searchWifiDevices(m_lDeviceID, m_nChannel))
        m_wifiSearches.push_back(lent);
}

void CDeviceConfigWidget::onPtzControllOrder(int nCommand, int nValue, int nTarget, int nSpeed, int nPictureIndex)
{
    // The order is for the given channel of the device configured here,
    // whatever the live view shows.
    if (m_lDeviceID != 0 && nTarget >= 0)
        facade()->sendPTZCtrl(m_lDeviceID, nTarget, nCommand, nValue, nSpeed);
    // The picture is requested even when the order was skipped for a negative target.
    onCatchRulePicture(nPictureIndex);
}

void CDeviceConfigWidget::onCatchRulePicture(int nIndex)
{
    // Stored before the capture starts, since the answer reads it to choose between the rule
    // signal and the plain one.
    m_nRulePictureIndex = nIndex;
    onCatchPicture();
}

void CDeviceConfigWidget::onCatchPicture()
{
    // Kept apart from the current target, so the picture is still recognised after the user has
    // moved on. Channel -1, the device itself, is captured as channel 0.
    m_pictureDevice = m_lDeviceID;
    m_pictureChannel = std::max(m_nChannel, 0);
    facade()->captureByChannel(int(m_pictureDevice), m_pictureChannel, 0, 0);
}

void CDeviceConfigWidget::onCapturePictureByDeviceConfig(long lDeviceID, int nChannel, int, QString strFile)
{
    if (m_pictureChannel < 0 || lDeviceID != m_pictureDevice || nChannel != m_pictureChannel)
        return;
    // Marks the capture as answered, so further pictures of the same channel are ignored until the
    // next request.
    m_pictureChannel = -1;
    if (m_nRulePictureIndex != 0)
        emit updateRuleCapturePic(strFile, m_nRulePictureIndex);
    else
        emit updateCapturePic(strFile);
    // Back to 0, so that a later plain capture is not reported as a rule picture.
    m_nRulePictureIndex = 0;
}

void CDeviceConfigWidget::onGetCurrentDeviceID(long &lDeviceID)
{
    lDeviceID = m_lDeviceID;
}

void CDeviceConfigWidget::onStartUpgrade(char *pData, int nLen, int nKind)
{
    // The library reads the data up to its first NUL; never past nLen here.
    const QString data = pData && nLen > 0 ? FixedText::read(pData, size_t(nLen)) : QString();
    // Null data or a length of 0 still starts the call, with an empty string.
    facade()->startDeviceUpgrade(m_lDeviceID, data, nKind);
}

void CDeviceConfigWidget::onUpdateDeviceDisconnectStatus(long lDeviceID, int nStatus)
{
    if (lDeviceID != m_lDeviceID)
        return;
    bool known = false;
    CConfigTarget::deviceRecord(lDeviceID, &known);
    // Status 1 with a readable record binds the same target again; the window sees no change, but
    // the panel requests its ability record anew. Anything else binds device 0, whose record
    // cannot be read, so the window returns to the panel and the panel disables its groups.
    if (known && nStatus == 1)
        emit bindDeviceChannel(lDeviceID, m_nChannel);
    else
        emit bindDeviceChannel(0, 0);
}
