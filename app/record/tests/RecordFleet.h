#pragma once

// The recording pages over the facade and the real library with the
// simulated fleet: the Demo DVR (four channels) added and logged in, the
// device tree's models filled as the facade announces the library's devices.
#include "AppPaths.h"
#include "CDataCenter.h"
#include "CGlobalLogic.h"
#include "CMainIni.h"
#include "CMessageBox.h"
#include "CModelManager.h"
#include "FancyMessageBox.h"
#include "FixedText.h"
#include "FleetFacade.h"
#include "RecordDrives.h"
#include "SimulatedGrid.h"

#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <ostream>

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

class RecordFleet : public ::testing::Test
{
public:
    // A tool's output, trimmed.
    static QString run(const QString &program, const QStringList &args)
    {
        QProcess p;
        p.start(program, args);
        if (!p.waitForFinished(20000))
            return QStringLiteral("<timeout>");
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }

protected:
    void SetUp() override
    {
        // Every test starts from a fresh installation, also when one process
        // runs several.
        QDir(AppPaths::inDataRoot(QStringLiteral("data"))).removeRecursively();
        QFile::remove(AppPaths::inDataRoot(QStringLiteral("config.ini")));
        live = std::make_unique<SimulatedGrid>();
        ASSERT_TRUE(live->addDevice("127.0.0.12", 34567, "Demo DVR", 10000));
        dvr = live->deviceId();
        facade = fleetfacade::start();
        loadTree();
        CMessageBox::setExecHook([this](CMessageBox &box) {
            asked << box.textLabel()->text();
            return answer;
        });
        // Only the folders a test names are offered, with the space it gives them.
        RecordDrives::setVolumeSource([] { return QStringList(); });
        CMainIni::setRecordDiskFolders(QString());
        RecordDrives::setSpaceSource([this](const QString &path, RecordDrives::Space &out) {
            const auto it = spaceGB.find(path);
            if (it == spaceGB.end())
                return false;
            out.totalBytes = it->second.first << 30;
            out.freeBytes = it->second.second << 30;
            return true;
        });
        clearToast();
    }

    void TearDown() override
    {
        CMessageBox::setExecHook(nullptr);
        RecordDrives::setVolumeSource(nullptr);
        RecordDrives::setSpaceSource(nullptr);
        fleetfacade::detach();
        live.reset();
        fleetfacade::stop();
    }

    void loadTree()
    {
        CModelManager::UnInstance();
        CModelManager::Instance();
        Halvo_DeviceInfo device{};
        ASSERT_EQ(facade->getDeviceInfo(int(dvr), &device), 1);
        Halvo_DeviceGroupInfo group{};
        ASSERT_EQ(facade->getGroupInfo(device.GroupID, &group), 1);
        emit facade->groupAdded(group);
        emit facade->deviceAdded(device);
        // Logged in already: its channels as the login announces them.
        CModelManager::Instance()->onDeviceConnected(dvr);
    }

    // The facade again, over the same library, with the exports tweak puts in
    // place (plain functions, so their switches are globals of the test).
    void restartFacade(void (*tweak)(HalvoApi &))
    {
        fleetfacade::detach();
        CModelManager::UnInstance();
        CGlobalLogic::UnInstance();
        CGlobalLogic::resetEnvironment();
        FacadeEnvironment env = FacadeEnvironment::standard();
        env.api.Init = nullptr;
        env.api.UnInit = nullptr;
        env.addLog = [](const Halvo_LogInfo &) {};
        env.setLogSavingDays = [](int) {};
        env.toast = [](const QString &) {};
        tweak(env.api);
        CGlobalLogic::setEnvironment(env);
        facade = CGlobalLogic::Instance();
        SimulatedGrid::forwardEvents(&CGlobalLogic::clientCallback, facade);
        loadTree();
    }

    // A folder offered as a drive, with total and free GiB.
    QString addDrive(const QString &name, int64_t totalGB, int64_t freeGB)
    {
        const QString path = folders.path() + QLatin1Char('/') + name;
        QDir().mkpath(path);
        const QString drive = path + QLatin1Char('/');
        spaceGB[drive] = {totalGB, freeGB};
        driveList << path;
        CMainIni::setRecordDiskFolders(driveList.join(QLatin1Char(',')));
        return drive;
    }

    static QString toast() { return FancyMessageBox::Instance()->text(); }
    static void clearToast() { FancyMessageBox::Instance()->setText(QString()); }

    // The logged-in user's schedule store as the sqlite3 tool reads it.
    static QString sql(const QString &query)
    {
        return run("sqlite3", {CDataCenter::Instance()->UserFolder() + QStringLiteral("/selvane.db"), query});
    }
    std::unique_ptr<SimulatedGrid> live;
    long dvr = 0;
    CGlobalLogic *facade = nullptr;
    int answer = 0;
    QStringList asked;
    QTemporaryDir folders;
    QStringList driveList;
    std::map<QString, std::pair<int64_t, int64_t>> spaceGB;
};
