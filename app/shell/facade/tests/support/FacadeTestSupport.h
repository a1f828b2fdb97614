/*
 * Runs the facade over the scripted library and records what it does to its surroundings.
 * FacadeFixture fills a FacadeEnvironment with callbacks that collect log entries, toasts,
 * warnings and sounds, and creates the facade only after that environment is set. SignalRecorder
 * collects signals in order of arrival, and settle() lets the GUI thread catch up with events
 * raised on a worker. The facade, its data and the script are process-wide singletons, so they are
 * reset around every test.
 */
#pragma once

#include "CGlobalData.h"
#include "CGlobalLogic.h"
#include "ScriptedHalvo.h"
#include "ShellTestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMutex>
#include <QThread>

#include <gtest/gtest.h>

namespace facadetest {

// An alarm sound that only counts: tests end a play with finish().
class FakeSound : public IAlarmSound
{
public:
    explicit FakeSound(QString path) : path(std::move(path)) {}
    void play() override
    {
        // The counter is never reset, so a test can tell a repeated play from one that is still
        // running. The flag stays true until stop() or finish().
        ++plays;
        playing = true;
    }
    void stop() override { playing = false; }
    bool isPlaying() const override { return playing; }
    void finish() { playing = false; }

    QString path;
    int plays = 0;
    bool playing = false;
};

// Records the facade's signals as they reach an object on the GUI thread,
// with the thread that ran each receiver. Pointer arguments are recorded as
// addresses.
class SignalRecorder : public QObject
{
public:
    // One received signal. The thread is the one that ran the receiver, which shows whether an
    // event raised on a worker was really handed over to the GUI thread.
    struct Signal
    {
        QByteArray name;
        QVariantList args;
        QThread *thread = nullptr;
    };

    // The recorder is the context object of the connection, so a signal emitted on another thread
    // is queued to the recorder's own thread. The lambda keeps the name as a bare pointer, so it
    // has to outlive the connection, as the literals from watchAll() do.
    template <typename... A> void watch(CGlobalLogic *facade, void (CGlobalLogic::*signal)(A...), const char *name)
    {
        connect(facade, signal, this, [this, name](A... args) {
            m_signals.append(
                Signal{QByteArray(name), QVariantList{toVariant(args, false)...}, QThread::currentThread()});
        });
    }

    // Watches every signal of the facade.
    void watchAll(CGlobalLogic *facade);

    // Runs the GUI thread's events until a signal of that name arrived.
    bool waitFor(const QByteArray &name, int timeoutMs = 2000)
    {
        // The list is searched before events run, so a signal that was recorded earlier and not
        // yet taken counts at once. Events are then processed in slices of up to 10 ms until the
        // deadline.
        QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired()) {
            for (const Signal &s : m_signals)
                if (s.name == name)
                    return true;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return false;
    }

    // Empties the list as it returns it, so the next phase of a test counts from zero.
    QList<Signal> take()
    {
        QList<Signal> out = m_signals;
        m_signals.clear();
        return out;
    }

private:
    QList<Signal> m_signals;
};

// Defined outside the class but in a header, so it has to be inline to be included by several test
// files. A new signal of the facade needs its own line here, or tests that compare the complete
// order would not notice it.
inline void SignalRecorder::watchAll(CGlobalLogic *f)
{
// Uses the identifier twice, as the signal to connect and as the text to record, so the two cannot
// drift apart.
#define FACADE_WATCH(name) watch(f, &CGlobalLogic::name, #name)
    FACADE_WATCH(searchDeviceStarted);
    FACADE_WATCH(searchedOneDevice);
    FACADE_WATCH(searchDeviceEnded);
    FACADE_WATCH(clearAddedDevice);
    FACADE_WATCH(groupAdded);
    FACADE_WATCH(deviceAdded);
    FACADE_WATCH(deviceRemoved);
    FACADE_WATCH(updateDeviceInfo);
    FACADE_WATCH(updateDeviceStatus);
    FACADE_WATCH(playbackTimePos);
    FACADE_WATCH(resolutionChanged);
    FACADE_WATCH(updateRealPlayStatus);
    FACADE_WATCH(closeVideoByDeviceDisConnect);
    FACADE_WATCH(deviceSubDisconnect);
    FACADE_WATCH(deviceConnected);
    FACADE_WATCH(deviceDisconected);
    FACADE_WATCH(realPlayStarted);
    FACADE_WATCH(realPlayStoped);
    FACADE_WATCH(showVideoRsp);
    FACADE_WATCH(closeVideoRsp);
    FACADE_WATCH(closeAllVideoByClose);
    FACADE_WATCH(recordSearched);
    FACADE_WATCH(playbackStoped);
    FACADE_WATCH(emitConverSuccess);
    FACADE_WATCH(emitRemoveConverFile);
    FACADE_WATCH(emitChangedPausedStyle);
    FACADE_WATCH(emitChangedStopedStyle);
    FACADE_WATCH(updateGetAutoGetAddressInfo);
    FACADE_WATCH(updateModifyDeviceIPResult);
    FACADE_WATCH(updateModifyDeviceIPResultOnTableView);
    FACADE_WATCH(playbackSlowedSpeed);
    FACADE_WATCH(playbackFastedSpeed);
    FACADE_WATCH(capturePicture);
    FACADE_WATCH(capturePictureByDeviceConfig);
    FACADE_WATCH(capturePictureByPlateFunction);
    FACADE_WATCH(deviceLogInfoSearch);
    FACADE_WATCH(userAdded);
    FACADE_WATCH(projectRemoved);
    FACADE_WATCH(openPlaybackRsp);
    FACADE_WATCH(closePlayBackRsp);
    FACADE_WATCH(deviceConfigUpdated);
    FACADE_WATCH(deviceConfigSaved);
    FACADE_WATCH(devAlarmOutResult);
    FACADE_WATCH(outputModeConfigChanged);
    FACADE_WATCH(alarmInfo);
    FACADE_WATCH(getQualifiedRate);
    FACADE_WATCH(deviceConfigGetEncodeBitRateValue);
    FACADE_WATCH(viewProjectAdded);
    FACADE_WATCH(clearViewProjects);
    FACADE_WATCH(emitLoginfoDeviceBtnState);
    FACADE_WATCH(notifyRebootResult);
    FACADE_WATCH(notifyClearLogResult);
    FACADE_WATCH(tourChangeWindowMode);
    FACADE_WATCH(alarmLinkChangeWindowMode);
    FACADE_WATCH(groupRemoved);
    FACADE_WATCH(changeVideoProportion);
    FACADE_WATCH(updateRecordStatus);
    FACADE_WATCH(updateDownloadFilesPos);
    FACADE_WATCH(downloadByTimePosChanged);
    FACADE_WATCH(updateDownloadFileState);
    FACADE_WATCH(downloadByTimeState);
    FACADE_WATCH(updateChannelNames);
    FACADE_WATCH(updateDecoderStatus);
    FACADE_WATCH(updateFishEyeEnable);
    FACADE_WATCH(updateOemDeviceStatusInfo);
    FACADE_WATCH(updateGetDeviceConfigByFunction_LPRLightControl);
    FACADE_WATCH(updateSetDeviceConfigByFunction_LPRLightControl);
    FACADE_WATCH(updateGetDeviceConfigByFunction_LPRLedSetConfig);
    FACADE_WATCH(updateSetDeviceConfigByFunction_LPRLedSetConfig);
    FACADE_WATCH(updateGetDeviceConfigByFunction_LPRRecognizeMode);
    FACADE_WATCH(updateSetDeviceConfigByFunction_LPRRecognizeMode);
    FACADE_WATCH(updateGetDeviceConfigByFunction_LPRBlackWhiteListMode);
    FACADE_WATCH(updateSetDeviceConfigByFunction_LPRBlackWhiteListMode);
    FACADE_WATCH(updateGetDeviceConfigByFunction_LPRAutoControlGateConfig);
    FACADE_WATCH(updateSetDeviceConfigByFunction_LPRAutoControlGateConfig);
    FACADE_WATCH(updateGetDeviceConfigByFunction_LPREntryExitSetConfig);
    FACADE_WATCH(updateSetDeviceConfigByFunction_LPREntryExitSetConfig);
    FACADE_WATCH(updateGetDeviceConfigByFunction_LPRLedShowConfig);
    FACADE_WATCH(updateSetDeviceConfigByFunction_LPRLedShowConfig);
    FACADE_WATCH(updateSetDeviceConfigByFunction_LPROpenGateConfig);
    FACADE_WATCH(updateGetDeviceConfigByFunction_LPRAreaSetConfig);
    FACADE_WATCH(updateSetDeviceConfigByFunction_LPRAreaSetConfig);
    FACADE_WATCH(updateGetDeviceConfigByFunction_LPRBlackWhiteImportExportConfig);
    FACADE_WATCH(updateDeviceUpgradeProgress);
    FACADE_WATCH(updateDeviceBatchUpgradeProgress);
    FACADE_WATCH(updateDeviceDisconnectStatus);
    FACADE_WATCH(showFishEyeEnable);
    FACADE_WATCH(showVideoPicture);
    FACADE_WATCH(showPlatePicture);
    FACADE_WATCH(openTalkFail);
    FACADE_WATCH(emitSetAiFaceInfo);
#undef FACADE_WATCH
}

// A fresh data root, the scripted library under a new facade, and recorders
// for the operation log, toasts and alarm sounds.
class FacadeFixture : public shelltest::FreshDataRoot
{
protected:
    // The data root comes first, so the singletons that startFacade() creates find the fresh
    // folder.
    void SetUp() override
    {
        shelltest::FreshDataRoot::SetUp();
        startFacade(HalvoClientType_Torvin);
    }

    // A new facade over the scripted library with no calls yet, started as
    // that client type.
    void startFacade(int clientType)
    {
        // The old facade goes before the data and the script it works with. Records collected so
        // far are kept, so a test that starts a second facade has to call clearRecords() or allow
        // for the earlier entries.
        CGlobalLogic::UnInstance();
        CGlobalData::UnInstance();
        script().reset();
        FacadeEnvironment env = FacadeEnvironment::standard();
        env.clientType = clientType;
        env.api = script().table();
        // The callbacks capture the fixture, so the facade must not outlive it. They take the lock
        // because the facade may call them from a thread other than the one reading the records.
        env.addLog = [this](const Halvo_LogInfo &entry) {
            QMutexLocker lock(&m_mutex);
            m_logs.append(entry);
        };
        env.setLogSavingDays = [this](int days) {
            QMutexLocker lock(&m_mutex);
            m_logSavingDays.append(days);
        };
        env.toast = [this](const QString &text) {
            QMutexLocker lock(&m_mutex);
            m_toasts.append(text);
        };
        env.soundFactory = [this](const QString &path) {
            auto sound = std::make_unique<FakeSound>(path);
            // A plain pointer is kept before ownership passes to the caller, so a test can still
            // finish the sound.
            m_sounds.append(sound.get());
            return sound;
        };
        // A fixed clock makes names and times built from it predictable. Its fields are distinct
        // single digits, so swapped fields or missing zero padding would show.
        env.now = [] { return QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)); };
        env.warning = [this](const QString &text) {
            QMutexLocker lock(&m_mutex);
            m_warnings.append({text, QThread::currentThread()});
        };
        // The environment has to be in place before Instance() creates the facade.
        CGlobalLogic::setEnvironment(env);
        m_facade = CGlobalLogic::Instance();
    }

    void TearDown() override
    {
        // The facade goes first, since its callbacks write into this fixture. Resetting the
        // environment then drops the lambdas that hold the fixture's pointer.
        CGlobalLogic::UnInstance();
        CGlobalLogic::resetEnvironment();
        CGlobalData::UnInstance();
        script().reset();
        shelltest::FreshDataRoot::TearDown();
    }

    // One script serves the whole process, so results and handlers would leak into the next test
    // without the resets in startFacade() and TearDown().
    static ScriptedHalvo &script() { return ScriptedHalvo::instance(); }

    // Raises a marker event from a worker thread and runs the GUI thread's
    // events until it arrived, so everything raised before it was handled.
    void settle()
    {
        // A window number that the tests do not use elsewhere, so an ordinary closePlayBackRsp is
        // not mistaken for the marker.
        constexpr int Marker = -998;
        bool arrived = false;
        // Declared after the flag and so destroyed before it. That ends the connection, and a late
        // marker cannot write to a variable that is gone.
        QObject receiver;
        QObject::connect(m_facade, &CGlobalLogic::closePlayBackRsp, &receiver, [&arrived](int window) {
            if (window == Marker)
                arrived = true;
        });
        script().raiseFromWorker(3, 9, 0, 0, Marker);
        // The deadline turns a lost marker into a failed check after three seconds instead of a
        // test that hangs.
        QDeadlineTimer deadline(3000);
        while (!arrived && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Slots of the facade may have queued more work of their own.
        QCoreApplication::processEvents();
        EXPECT_TRUE(arrived) << "the marker event never arrived";
    }
    CGlobalLogic *facade() const { return m_facade; }

    // Returns a copy made under the lock, so a test can walk through it while further entries are
    // added.
    QList<Halvo_LogInfo> logs() const
    {
        QMutexLocker lock(&m_mutex);
        return m_logs;
    }
    struct Warning
    {
        QString text;
        QThread *thread;
    };
    QList<Warning> warnings() const
    {
        QMutexLocker lock(&m_mutex);
        return m_warnings;
    }
    QStringList toasts() const
    {
        QMutexLocker lock(&m_mutex);
        return m_toasts;
    }
    QList<int> logSavingDays() const
    {
        QMutexLocker lock(&m_mutex);
        return m_logSavingDays;
    }
    // Clears log entries and toasts only. Warnings, saving days and sounds stay, so their counts
    // run through the whole test.
    void clearRecords()
    {
        QMutexLocker lock(&m_mutex);
        m_logs.clear();
        m_toasts.clear();
    }
    // Sounds made so far; owned by the facade.
    QList<FakeSound *> sounds() const { return m_sounds; }

private:
    // Set by startFacade() alone. If a test replaces the singleton itself, facade() and settle()
    // still use the old pointer.
    CGlobalLogic *m_facade = nullptr;
    // Mutable because the const getters have to lock it too.
    mutable QMutex m_mutex;
    QList<Halvo_LogInfo> m_logs;
    QStringList m_toasts;
    QList<Warning> m_warnings;
    QList<int> m_logSavingDays;
    // Not owned. The entries are valid only as long as the facade that holds the sounds keeps
    // them.
    QList<FakeSound *> m_sounds;
};

} // namespace facadetest
