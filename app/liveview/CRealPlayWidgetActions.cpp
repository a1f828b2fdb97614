// The live-view page's tool-panel functions, views, tours, PTZ and the
// device requests of the device tree.
#include "CRealPlayWidget.h"

#include "CAddViewProjectDlg.h"
#include "CDisplayWidget.h"
#include "CGlobalData.h"
#include "CGlobalLogic.h"
#include "CMessageBox.h"
#include "CModelManager.h"
#include "FixedText.h"
#include "LiveCalls.h"

#include <QApplication>
#include <QStandardItem>

#include <algorithm>

namespace {

// A page owns the windows m_first to m_first + 63. Slots of a stored view count from 0 and are
// shifted by m_first.
constexpr int WindowsPerPage = 64;

// Rights of the user-right bits (the user manager's rights table) that the
// device requests of the page need; PTZ (bit 2) is checked by the display.
constexpr int MonitorRight = 0;
constexpr int DeviceConfigRight = 3;
constexpr int AlarmConfigRight = 6;

// The view record's error results with their own message.
constexpr int NoVideoResult = -23;
constexpr int NameExistsResult = -33;

CGlobalLogic *facade()
{
    return CGlobalLogic::Instance();
}

// The library's PTZ code for a panel command, -1 for none.
int ptzCode(int command)
{
    // onPTZControl relies on the same limit of 13 to tell press-and-release commands from those
    // that carry a value.
    if (command >= 0 && command <= 13)
        return command;
    switch (command) {
    case 14:
        return 19; // go to preset
    case 15:
        return 17; // set preset
    case 16:
        return 18; // clear preset
    case 17:
        return 28; // start cruise
    case 18:
        return 29; // stop cruise
    case 19:
        return 26; // add cruise point
    case 20:
        return 27; // delete cruise point
    case 21:
        return 30; // clear cruise
    default:
        return -1;
    }
}

} // namespace

// Must run before another page is linked to the tour. Qt does not merge repeated connections, so
// without it a second start from the same page would deliver each mode change twice. With no
// touring page the cast gives null and only the pointer is reset.
void CRealPlayWidget::dropTourTarget(CGlobalLogic *f)
{
    if (auto *page = qobject_cast<CRealPlayWidget *>(f->touringPage()))
        disconnect(f, &CGlobalLogic::tourChangeWindowMode, page, &CRealPlayWidget::emitChangeWindowMode);
    f->setTouringPage(nullptr);
}

void CRealPlayWidget::onTriggerFunction(int function)
{
    CGlobalLogic *f = facade();
    switch (function) {
    case 0:
        emit emitMaximizeWindow(true);
        break;
    case 1: {
        CAddViewProjectDlg dialog(nullptr);
        // The dialog lives on the stack for one run, so this connection ends with it.
        connect(&dialog, &CAddViewProjectDlg::viewSaved, this, &CRealPlayWidget::onViewSaved);
        if (liveCalls().execDialog)
            liveCalls().execDialog(dialog);
        break;
    }
    case 2:
        // One button starts and stops. The status signal tells whether a tour runs afterwards: a
        // stop answered above 0 sends false, a start answered above 0 sends true.
        if (f->isTouring()) {
            const int r = f->stopTour();
            dropTourTarget(f);
            emit emitUpdateTourStatus(r <= 0);
        } else if (f->getTourProjectsCount() == 0) {
            showToast(tr("No tour projects"));
            emit emitUpdateTourStatus(false);
        } else {
            const int r = f->startTour(m_first);
            dropTourTarget(f);
            f->setTouringPage(this);
            connect(f, &CGlobalLogic::tourChangeWindowMode, this, &CRealPlayWidget::emitChangeWindowMode);
            emit emitUpdateTourStatus(r > 0);
        }
        break;
    default:
        break;
    }
}

void CRealPlayWidget::onViewSaved(const QString &name)
{
    // The byte array from toLocal8Bit is a temporary that lives until the end of this statement,
    // so its pointer must not be kept in a variable for a later call.
    const int r = facade()->createViewProject(name.toLocal8Bit().constData(), m_first, m_display->getWindowMode());
    if (r > 0)
        showToast(tr("View is added success"));
    else if (r == NoVideoResult)
        showToast(tr("Edd view error,no video"));
    else if (r == NameExistsResult)
        showToast(tr("Edd view error,name is exist"));
}

void CRealPlayWidget::onPlayView(int index)
{
    CGlobalLogic *f = facade();
    Halvo_ViewProjectInfo view{};
    // Read before any window is stopped, so a view that cannot be read leaves the running previews
    // alone.
    if (f->getViewProject(index, &view) <= 0) {
        showToast(tr("Read view info error"));
        return;
    }
    for (int w = m_first; w < m_first + WindowsPerPage; ++w)
        f->stopPreviewByWnd(w);
    emit emitChangeWindowMode(view.WindowMode);
    for (int i = 0; i < WindowsPerPage; ++i) {
        // With m_first 64, slot 5 plays in window 69; slots that are not valid start nothing.
        const ProjectWindow &slot = view.Windows[i];
        if (!slot.Valid)
            continue;
        stopChannelEverywhere(slot.DeviceID, slot.Channel);
        f->startPreview(slot.DeviceID, slot.Channel, m_first + i, slot.Stream);
    }
}

void CRealPlayWidget::onPTZControl(int command, int value)
{
    // The speed is only stored for later commands. It has to be caught here, because ptzCode has
    // no code for 24 and the command would be dropped.
    if (command == 24) {
        m_ptzSpeed = value;
        return;
    }
    // The limit below is tested on this translated code, not on the panel command. Command 3 with
    // value 1 is sent as 0, and with value 0 as 1; command 14 with value 7 becomes code 19 with 7
    // unchanged.
    const int code = ptzCode(command);
    if (code < 0)
        return;
    // Buttons send 1 on press and 0 on release; the library starts on 0 and stops on 1.
    const int sent = code <= 13 ? (value == 0 ? 1 : 0) : value;
    facade()->sendPTZCommand(m_current, code, m_ptzSpeed, sent);
}

void CRealPlayWidget::onCruiseControl(int command, int cruise, int preset, int stayTime)
{
    // Cruise commands 17 to 21 translate to codes 26 to 30, above the limit of 13, so onPTZControl
    // forwards the packed value unchanged.
    onPTZControl(command, cruise | (preset & 0xFFFFFF) << 8 | stayTime << 16);
}

void CRealPlayWidget::onCapture(int position)
{
    if (position < 0)
        return;
    // position counts within the page: with m_first 64, position 3 is window 67. The window is
    // made current first because the capture takes m_current.
    setCurrentWnd(position + m_first);
    facade()->captureByWnd(m_current, 0, nullptr);
}

void CRealPlayWidget::onOpenSound(int position)
{
    if (position < 0)
        return;
    setCurrentWnd(position + m_first);
    facade()->openSound(m_current);
}

void CRealPlayWidget::onCloseSound(int position)
{
    if (position < 0)
        return;
    setCurrentWnd(position + m_first);
    facade()->closeSound(m_current);
}

// Keeps one talk at a time through the stored talk device. The running talk is ended first; asking
// for the same device again stops there, which makes the request a toggle. With device 5 talking,
// a request for 8 stops 5 and starts 8.
void CRealPlayWidget::onTalk(long device)
{
    if (!hasPower(MonitorRight))
        return;
    CGlobalLogic *f = facade();
    CGlobalData *data = CGlobalData::Instance();
    const int talking = data->getTalkDevice();
    if (DeviceItemInfo *item = data->getDeviceItem(talking)) {
        f->stopTalk(talking);
        item->talking = false;
        if (device == talking) {
            data->setTalkDevice(-1);
            return;
        }
    }
    if (DeviceItemInfo *item = data->getDeviceItem(int(device))) {
        f->startTalk(device);
        item->talking = true;
        data->setTalkDevice(int(device));
    }
}

// Results of 0 and above stay silent, so callers can pass on an answer untested.
void CRealPlayWidget::showResultError(int result) const
{
    if (result < 0)
        showToast(CGlobalLogic::getErrorText(result));
}

void CRealPlayWidget::onRebootDevice(long device)
{
    if (!hasPower(DeviceConfigRight))
        return;
    Halvo_DeviceInfo info{};
    if (facade()->getDeviceInfo(int(device), &info) <= 0)
        return;
    const int answer =
        CMessageBox::question(QApplication::activeWindow(), tr("Prompt"),
                              tr("Are you sure to restart device:") + FixedText::read(info.Name) + QStringLiteral(" ?"),
                              tr("Yes"), tr("No"), QString(), 0, -1);
    // 0 is the first button, Yes; any other answer leaves the device running.
    if (answer == 0)
        showResultError(facade()->rebootDevice(device));
}

void CRealPlayWidget::onDevAlarmOut(long device, int state)
{
    if (hasPower(AlarmConfigRight))
        showResultError(facade()->setManualAlarmOut(device, state));
}

void CRealPlayWidget::onSynDeviceTime(long device)
{
    facade()->sycDeviceTime(device);
}

void CRealPlayWidget::onSyncDeviceTimeByGroup(long)
{
    CGlobalLogic *f = facade();
    Halvo_DeviceInfo info{};
    // Each step refills info, and the first result not above 0 ends the walk, so an empty list
    // sends nothing.
    for (int more = f->getFirstDevice(&info, 0); more > 0; more = f->getNextDevice(&info, 0))
        onSynDeviceTime(info.ID);
}

void CRealPlayWidget::onRemoveGroup(long group)
{
    facade()->removeGroup(int(group));
}

void CRealPlayWidget::onLoginDevice(long device)
{
    facade()->deviceLogin(int(device));
}

void CRealPlayWidget::onLogoutDevice(long device)
{
    facade()->deviceLogout(int(device));
}

void CRealPlayWidget::onShowFishEyeEnable(int window, long device, int channel)
{
    // These defaults go to the display when the device or channel is not valid or the tree model
    // has no such item.
    bool enabled = false;
    int mode = -1;
    if (device > 0 && channel >= 0) {
        if (QStandardItem *item = CModelManager::Instance()->findItem(0, device)) {
            enabled = item->data(DeviceRole::FishEye).toInt() != 0;
            mode = item->data(DeviceRole::FishEyeMode).toInt();
        }
    }
    // With m_first 64, windows 63 and 128 are ignored and 64 to 127 go through.
    if (window >= m_first && window < m_first + WindowsPerPage)
        m_display->setFishModeList(window, enabled, mode);
}
