#include "ProgramServices.h"

#include "CCaptureDialog.h"
#include "CDeviceManagerWidget.h"
#include "CFuncWidgetManager.h"
#include "CGlobalData.h"
#include "CGlobalLogic.h"
#include "CLoadingWidget.h"
#include "CModelManager.h"
#include "CSearchDeviceThread.h"
#include "CTorvinMainWidget.h"
#include "ClientServices.h"
#include "LiveViewServices.h"
#include "ProgramPages.h"
#include "ResultText.h"

#include "FixedText.h"
#include "HalvoClient.h"

#include <QApplication>

namespace {

bool loginedUser(Halvo_UserInfo *user)
{
    return Halvo_Client_GetLoginedUser(user) > 0;
}

QString loginedUserName()
{
    Halvo_UserInfo user{};
    if (!loginedUser(&user))
        return QString();
    return FixedText::read(user.Name);
}

} // namespace

QString programDeviceAddress(long device)
{
    Halvo_DeviceInfo info{};
    if (CGlobalLogic::Instance()->getDeviceInfo(int(device), &info) <= 0)
        return QString();
    return QString::fromLocal8Bit(info.Address, int(FixedText::length(info.Address, sizeof info.Address)));
}

void bindProgramServices()
{
    ClientServices s;
    // The item models are the facade's first user: creating them starts the
    // facade, which starts the library with its event callback.
    s.start = [] {
        CModelManager::Instance();
        // A finished snapshot goes to the page factory's snapshot dialog.
        CGlobalLogic *facade = CGlobalLogic::Instance();
        QObject::connect(facade, &CGlobalLogic::capturePicture, facade,
                         [](long device, int channel, int third, const QString &path) {
                             CFuncWidgetManager::Instance()->onPictureCaptured(device, channel, third, path);
                         });
        // The device tree's configuration request reaches every main window;
        // the active one opens the configuration window on the device.
        QObject::connect(facade, &CGlobalLogic::config, facade, [](long device) {
            for (QWidget *widget : QApplication::topLevelWidgets())
                if (auto *window = qobject_cast<CTorvinMainWidget *>(widget))
                    window->onConfig(device);
        });
    };
    s.stop = [] { CGlobalLogic::UnInstance(); };
    // The device models' status round asks for the digital channels' states
    // in a buffer of their own, which their answer hands back to them.
    s.startStatusThread = [] {
        CModelManager *models = CModelManager::Instance();
        QObject::connect(models, &CModelManager::getDecoderStatus, models, [](long device, char *buffer) {
            if (Halvo_Client_GetDecoderStatus(int(device), buffer, CModelManager::DecoderStatusBufferSize) <= 0)
                delete[] buffer;
        });
        models->startStatusThread();
    };
    s.releaseModels = [] { CModelManager::UnInstance(); };
    // The stored groups and devices fill the device models once the main
    // window is there.
    s.loadLocalDevices = [] { CGlobalLogic::Instance()->loadLocalDevices(); };
    s.stopStatusThread = [] { CModelManager::Instance()->stopStatusThread(); };
    s.userLogin = [](const QByteArray &user, const QByteArray &password, int type, const QByteArray &server) {
        return Halvo_Client_UserLogin(user.constData(), password.constData(), type, server.constData());
    };
    s.loginWait = [](const QByteArray &user) { return Halvo_Client_GetLoginWait(user.constData()); };
    s.getLoginedUser = &loginedUser;
    s.getPlatformCap = &Halvo_Client_GetPlatformCap;
    s.checkAppUpdate = &Halvo_Client_CheckAppUpdate;
    s.noteLivePageOpen = [](int page, bool open) { CGlobalData::Instance()->setLivePageOpen(page, open); };
    s.getErrorText = [](int result) { return ResultText::general(result); };
    s.getUserPower = [](int right) { return Halvo_Client_GetUserPower(right) > 0; };
    ClientServices::setCurrent(s);
    // The live view reads its per-user keys from the logged-in user's file.
    LiveViewServices::setLoginedUserName(&loginedUserName);
    // The primary main window's network search runs on the devices
    // library's search thread.
    CFuncWidgetManager::setSearchStarter(&CSearchDeviceThread::startSearchDevice);
    CFuncWidgetManager::setCaptureDialog(&CCaptureDialog::run);
    // The device manager page reads the status block through the facade.
    CDeviceManagerWidget::Hooks pageHooks;
    pageHooks.statusBlock = [](const Halvo_DeviceInfo &d) {
        return CGlobalLogic::Instance()->getDeviceStatusBlock(d.ID);
    };
    CDeviceManagerWidget::setHooks(pageHooks);
    // Upgrade results name the device by its address.
    CLoadingWidget::setDeviceAddressLookup(&programDeviceAddress);
    registerProgramPages();
}
