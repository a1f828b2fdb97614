/*
 * Builds, hands out and tears down the single facade object between the HalvoClient library and
 * the Qt side, and supplies the environment of functions it runs on. The environment is copied
 * into the facade at construction, so replacing it affects only an instance created later.
 * Construction registers signal types, connects the facade's signals to its own slots and then
 * starts the library; destruction stops the library before the members go. With the Selvane client
 * type, the page connections, shared page state and log database are left out at both ends.
 */
#include "CGlobalLogic.h"
#include "TalkSessions.h"

#include "CAlarmSoundEffect.h"
#include "CGlobalData.h"
#include "CMainIni.h"
#include "CMessageBox.h"
#include "CSqlLogManager.h"
#include "FancyMessageBox.h"
#include "FixedText.h"

#include <QApplication>
#include <QMetaType>

namespace {

CGlobalLogic *s_instance = nullptr;

// Built from the standard environment on first use, then kept for the life of the process, so an
// override survives UnInstance() until resetEnvironment() is called.
FacadeEnvironment &nextEnvironment()
{
    static FacadeEnvironment environment = FacadeEnvironment::standard();
    return environment;
}

} // namespace

// Starts from the standard set and empties what must stay off. An empty function is the off
// switch: writeLog() and makeSound() test for it before calling.
FacadeEnvironment FacadeEnvironment::scheduleProgram()
{
    FacadeEnvironment env = standard();
    env.clientType = HalvoClientType_Selvane;
    env.soundFactory = nullptr;
    env.addLog = nullptr;
    env.setLogSavingDays = nullptr;
    return env;
}

FacadeEnvironment FacadeEnvironment::standard()
{
    FacadeEnvironment env;
    env.api = HalvoApi::library();
    env.addLog = [](const Halvo_LogInfo &entry) { CSqlLogManager::Instance()->addLog(entry); };
    env.setLogSavingDays = [](int days) { CSqlLogManager::Instance()->setLogSavingDays(days); };
    env.toast = [](const QString &text) { FancyMessageBox::postMessage(text); };
    env.soundFactory = CAlarmSoundEffect::factory();
    env.now = [] { return QDateTime::currentDateTime(); };
    // Until the device tree's models answer, every channel counts as online.
    env.isChannelOnline = [](long, int) { return 1; };
    env.warning = [](const QString &text) {
        // The translation context is part of the lookup key, so changing "CTcpSocket" would lose
        // the existing translations of these texts.
        CMessageBox::warning(QApplication::activeWindow(), QCoreApplication::translate("CTcpSocket", "Prompt"), text,
                             QCoreApplication::translate("CTcpSocket", "Yes"),
                             QCoreApplication::translate("CTcpSocket", "No"));
    };
    return env;
}

// The first call constructs the facade and thereby starts the library; after UnInstance() the next
// call does so again with the environment then set.
CGlobalLogic *CGlobalLogic::Instance()
{
    if (!s_instance)
        s_instance = new CGlobalLogic(nextEnvironment());
    return s_instance;
}

void CGlobalLogic::UnInstance()
{
    delete s_instance;
    s_instance = nullptr;
}

void CGlobalLogic::setEnvironment(const FacadeEnvironment &environment)
{
    nextEnvironment() = environment;
}

void CGlobalLogic::resetEnvironment()
{
    nextEnvironment() = FacadeEnvironment::standard();
}

CGlobalLogic::CGlobalLogic(const FacadeEnvironment &environment)
    : QObject(nullptr), m_env(environment), m_alarmOutBuffer(std::make_unique<std::array<char, AlarmOutBufferSize>>())
{
    m_alarmOutBuffer->fill(0);

    // Queued connections copy their arguments by registered type; without these registrations,
    // signals emitted on a library thread could not be delivered. The pointer types copy only the
    // pointer, not the data behind it.
    qRegisterMetaType<Halvo_LanDeviceInfo>("Halvo_LanDeviceInfo");
    qRegisterMetaType<Halvo_DeviceInfo>("Halvo_DeviceInfo");
    qRegisterMetaType<Halvo_DeviceGroupInfo>("Halvo_DeviceGroupInfo");
    qRegisterMetaType<Halvo_UserInfo>("Halvo_UserInfo");
    qRegisterMetaType<Halvo_ProjectInfo>("Halvo_ProjectInfo");
    qRegisterMetaType<Halvo_AIFaceInfo_CV_Face *>("Halvo_AIFaceInfo_CV_Face*");
    qRegisterMetaType<unsigned char *>("unsigned char*");
    qRegisterMetaType<Halvo_LogInfo>("Halvo_LogInfo");
    qRegisterMetaType<Halvo_RecordInfo>("Halvo_RecordInfo");

    // These default connections run the slot directly when the signal is emitted on the facade's
    // own thread and queue it otherwise.
    connect(this, &CGlobalLogic::updateDeviceStatus, this, &CGlobalLogic::onUpdateDeviceStatus);
    connect(this, &CGlobalLogic::updateRealPlayStatus, this, &CGlobalLogic::onUpdateRealPlayStatus);
    connect(this, &CGlobalLogic::closeVideoByDeviceDisConnect, this, &CGlobalLogic::onCloseVideoByDeviceDisConnect);
    connect(this, &CGlobalLogic::alarmInfo, this, &CGlobalLogic::onAlarmInfo);
    connect(this, &CGlobalLogic::notifyRebootResult, this, &CGlobalLogic::onNotifyRebootResult);
    // Sub-device disconnects, log clearing, manual alarm output, converted
    // files and talk are Torvin's pages' business, as are the shared page
    // state and the log database.
    if (!scheduleMode()) {
        connect(this, &CGlobalLogic::deviceSubDisconnect, this, &CGlobalLogic::onDevSubDisconnect);
        connect(this, &CGlobalLogic::notifyClearLogResult, this, &CGlobalLogic::onNotifyClearLogResult);
        connect(this, &CGlobalLogic::devAlarmOutResult, this, &CGlobalLogic::onDevAlarmOutResult);
        // Queued even on the same thread, so the slot runs only after the emitting code has
        // returned to the event loop.
        connect(this, &CGlobalLogic::emitRemoveConverFile, this, &CGlobalLogic::onRemoveConverFile,
                Qt::QueuedConnection);
        connect(this, &CGlobalLogic::openTalkFail, this, &CGlobalLogic::onOpenTalkFail);

        // The lambda holds this facade's pointer, which is why the destructor has to clear the
        // source.
        CGlobalData::Instance()->setDeviceSource(
            [this](int device, Halvo_DeviceInfo *out) { return getDeviceInfo(device, out); });
        // Captures a copy of the library's calls instead of the facade. False means that nobody is
        // logged in or the name is empty.
        CSqlLogManager::setLoginedUserSource([api = m_env.api](int &accountType, QString &userName) {
            Halvo_UserInfo user{};
            if (!api.GetLoginedUser || api.GetLoginedUser(&user) <= 0)
                return false;
            accountType = user.AccountType;
            userName = FixedText::read(user.Name);
            return !userName.isEmpty();
        });
    }

    // The library starts raising events at once, so the types and the
    // connections above are in place before it starts.
    if (m_env.api.Init)
        m_env.api.Init(0, &CGlobalLogic::clientCallback, this, m_env.clientType);
}

CGlobalLogic::~CGlobalLogic()
{
    // Talk sessions and sounds are ended while the library is still running.
    TalkSessions::forget(this);
    for (auto &sound : m_sounds) {
        if (sound && sound->isPlaying())
            sound->stop();
        sound.reset();
    }
    m_alarmOutBuffer.reset();
    // Stopped here in the body, while m_lent still exists, so buffers lent for pending requests
    // outlive the library's use of them.
    if (m_env.api.UnInit)
        m_env.api.UnInit();
    // Mirrors the constructor, which set neither the device source nor the log's user source in
    // this mode.
    if (scheduleMode())
        return;
    CGlobalData::Instance()->setDeviceSource(nullptr);
    CSqlLogManager::UnInstance();
}

QDateTime CGlobalLogic::now() const
{
    return m_env.now ? m_env.now() : QDateTime::currentDateTime();
}

// Prefers the library's logged-in user; when there is none or the name is empty, falls back to the
// name in the stored login configuration.
QString CGlobalLogic::loginedUserName()
{
    Halvo_UserInfo user{};
    if (m_env.api.GetLoginedUser(&user) > 0 && user.Name[0])
        return FixedText::read(user.Name);
    LoginConfig login;
    CMainIni::getLoginConfig(login);
    return login.userName;
}

void CGlobalLogic::writeLog(const Halvo_LogInfo &entry)
{
    if (m_env.addLog && !scheduleMode())
        m_env.addLog(entry);
}

void CGlobalLogic::showToast(const QString &text)
{
    if (m_env.toast)
        m_env.toast(text);
}

// The library takes index before callback and user, unlike this wrapper, where it comes last.
int CGlobalLogic::registerAllCallback(int kind, void *callback, void *user, int index)
{
    return m_env.api.RegisterAllCallback(kind, index, callback, user);
}

void CGlobalLogic::closeAllVideo(int value)
{
    emit closeAllVideoByClose(value);
}

// Forwards both pointers uncopied, so the data must stay valid until the receivers have run; the
// result is always 0.
int CGlobalLogic::setAiFaceInfo(int a, Halvo_AIFaceInfo_CV_Face *face, unsigned char *picture, int d, int e)
{
    emit emitSetAiFaceInfo(a, face, picture, d, e);
    return 0;
}
