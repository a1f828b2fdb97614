/*
 * Tests what surrounds the program's start: the crash handler, the single-instance lock, version
 * and update information, automatic capture and the system figures. The crash test runs a child
 * process and reads the files that it and the report program leave in the data root. The update
 * and capture tests stay in this process and put lambdas in place of the outside services. Those
 * lambdas are kept in static state and refer to local variables, so these tests put back empty
 * ones before they end.
 */
#include "CAppVersionInfo.h"
#include "CAutoCapture.h"
#include "CSingleInstance.h"
#include "CSystemState.h"
#include "ClientServices.h"

#include "AppPaths.h"
#include "SanitizerSpeed.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

// Gives one array for each recorded start, as the record has one JSON array per line. A file that
// is not there yet gives an empty list, which the crash test uses as the sign to go on waiting.
QList<QJsonArray> recordedArgs(const QString &sibling)
{
    QList<QJsonArray> runs;
    QFile file(AppPaths::inDataRoot(sibling + QStringLiteral(".args.json")));
    if (!file.open(QIODevice::ReadOnly))
        return runs;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (!line.isEmpty())
            runs.append(QJsonDocument::fromJson(line).array());
    }
    return runs;
}

// The file is closed when the QFile goes out of scope, so a reader that opens the returned path
// sees the whole text. The path is good only as long as the caller's temporary folder lives.
QString writeVersionFile(const QTemporaryDir &dir, const QByteArray &text)
{
    const QString path = dir.filePath(QStringLiteral("version.txt"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(text);
    return path;
}

} // namespace

// ---------------------------------------------------------------- crash handler

TEST(CrashHandler, CrashedChildWritesItsDumpAndStartsTheReportProgram)
{
    struct Case
    {
        const char *how;
        int signal;
        // Here the abort is raised by the allocator itself, so the handler starts while a call
        // into the allocator is still under way. The plain "abort" case has the same signal
        // without that condition.
        bool byTheCLibrarysAllocator;
    } cases[] = {{"segv", SIGSEGV, false}, {"abort", SIGABRT, false}, {"fpe", SIGFPE, false}, {"heap", SIGABRT, true}};
    for (const Case &c : cases) {
        if (c.byTheCLibrarysAllocator && torvin::test::sanitizerBuild()) {
            // The sanitizer's allocator stands in for the C library's:
            // AddressSanitizer reports the double free and ends the child
            // itself, ThreadSanitizer's lets it pass; either way no abort
            // from inside free() reaches the handler.
            std::printf("[ LEFT OUT ] %s: %s's allocator stands in for the C library's\n", c.how,
                        torvin::test::kSanitizer);
            continue;
        }
        // With the record of the round before still in place, the wait below would end at once on
        // an old start.
        QFile::remove(AppPaths::inDataRoot(QStringLiteral("Pellan.args.json")));
        QProcess child;
        child.start(QStringLiteral(CRASH_CHILD), {QLatin1String(c.how)});
        ASSERT_TRUE(child.waitForFinished(10000)) << c.how;
        // The handler ends the child by exiting, so the signal does not show as a crash exit. Of
        // the exit status -1 the parent sees the low eight bits, which is 255.
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << c.how;
        EXPECT_EQ(child.exitCode(), 255) << c.how; // -1
        EXPECT_TRUE(
            child.readAllStandardError().contains("App torvin_crash_child Crashed, Report Error Exception Code:"))
            << c.how;

        QFile dump(AppPaths::inDataRoot(QStringLiteral("CrashDumpFile.dmp")));
        ASSERT_TRUE(dump.open(QIODevice::ReadOnly)) << c.how;
        const QByteArray text = dump.readAll();
        // The code is the signal number in lower-case hex without padding: SIGSEGV is 11 on Linux,
        // so the dump starts with "Exception Code:0xb".
        const QByteArray code = "Exception Code:0x" + QByteArray::number(c.signal, 16) + "\n";
        EXPECT_TRUE(text.startsWith(code)) << c.how << text.left(80).constData();
        EXPECT_TRUE(text.contains("\nException Address:0x")) << c.how;
        EXPECT_TRUE(text.contains("\nParam:0x")) << c.how;
        // The backtrace follows the report, one frame per line.
        EXPECT_GT(text.count('\n'), 4) << c.how;

        // The report program runs detached; wait for its record.
        QList<QJsonArray> runs;
        // At most 200 rounds of 10 ms, so about two seconds, and the loop ends as soon as a record
        // can be read.
        for (int i = 0; i < 200 && runs.isEmpty(); ++i) {
            QThread::msleep(10);
            runs = recordedArgs(QStringLiteral("Pellan"));
        }
        ASSERT_EQ(runs.size(), 1) << c.how;
        const QJsonArray args = runs.first();
        // The report program takes its arguments by position, so the count and the order checked
        // below belong to the agreement between the two programs.
        ASSERT_EQ(args.size(), 7) << c.how;
        EXPECT_TRUE(args[0].toString().endsWith(QStringLiteral("/torvin_crash_child"))) << c.how;
        EXPECT_EQ(args[1].toString(), QStringLiteral("torvin_crash_child")) << c.how;
        EXPECT_EQ(args[2].toString(), QStringLiteral("20")) << c.how;
        // The version and the date of the build's version.txt.
        // A copy: the reader is a temporary and its record goes with it.
        const VersionRecord built = CAppVersionInfo(AppPaths::inAppDir(QStringLiteral("version.txt"))).getVersionInfo();
        EXPECT_EQ(args[3].toString(), built.version) << c.how;
        EXPECT_EQ(args[4].toString(), QStringLiteral("0")) << c.how;
        EXPECT_EQ(args[5].toString(), built.releaseDate.toString(QStringLiteral("yyyyMMdd"))) << c.how;
        // The program gets just the three report lines. The anchors at both ends keep the
        // backtrace, which the dump file carries as well, out of this argument.
        const QRegularExpression report(
            QStringLiteral("^Exception Code:0x[0-9a-f]+\nException Address:0x[0-9a-f]+\nParam:0x[0-9a-f]+$"));
        EXPECT_TRUE(report.match(args[6].toString()).hasMatch()) << c.how << qPrintable(args[6].toString());
    }
    // Every crash overwrote the one dump file.
    const QStringList dumps = QDir(AppPaths::dataRoot()).entryList({QStringLiteral("*.dmp")});
    EXPECT_EQ(dumps, QStringList{QStringLiteral("CrashDumpFile.dmp")});
}

// ---------------------------------------------------------------- single instance

TEST(SingleInstance, SecondInstanceIsRefusedUntilTheFirstReleases)
{
    // Two guards in one process are enough for the test, because the lock belongs to the object
    // that acquired it and not to the process as a whole.
    CSingleInstance first(QStringLiteral("GuardApp"));
    CSingleInstance second(QStringLiteral("GuardApp"));
    ASSERT_TRUE(first.tryAcquire());
    EXPECT_FALSE(second.tryAcquire());
    first.release();
    EXPECT_TRUE(second.tryAcquire());
    EXPECT_EQ(CSingleInstance::runningText(QStringLiteral("Torvin")), QStringLiteral("Torvin is running"));
}

TEST(SingleInstance, LockOfADeadProcessIsTakenOver)
{
    // A lock left by a process that crashed: its pid no longer runs.
    QProcess gone;
    gone.start(QStringLiteral("true"));
    ASSERT_TRUE(gone.waitForFinished(5000));
    // A finished QProcess can report 0 as its pid, and then a high number stands in for the dead
    // process.
    const qint64 deadPid = gone.processId() > 0 ? gone.processId() : 999999;
    CSingleInstance guard(QStringLiteral("CrashedApp"));
    QFile lock(guard.lockPath());
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write(QByteArray::number(deadPid) + "\nCrashedApp\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    lock.close();
    EXPECT_TRUE(guard.tryAcquire());
}

TEST(SingleInstance, RestartedInstanceWaitsForItsPredecessor)
{
    CSingleInstance old(QStringLiteral("RestartApp"));
    ASSERT_TRUE(old.tryAcquire());
    CSingleInstance successor(QStringLiteral("RestartApp"));
    // Without a wait the successor would be refused; with one it gets the
    // lock as soon as the old instance lets go.
    EXPECT_FALSE(successor.tryAcquire(0));
    // The thread uses old by reference, so it must be waited for before old goes out of scope. The
    // release after 150 ms lies well inside the 5000 ms the successor is ready to wait. The thread
    // object belongs to the caller and is deleted here, after it has finished.
    QThread *releaser = QThread::create([&old] {
        QThread::msleep(150);
        old.release();
    });
    releaser->start();
    EXPECT_TRUE(successor.tryAcquire(5000));
    releaser->wait();
    delete releaser;

    // The variable carries the wait in milliseconds from the old instance to the new one. Without
    // it the wait is 0, the same as a plain first start, and unsetting it also keeps it from later
    // tests in this process.
    qputenv(CSingleInstance::RestartVariable, "2500");
    EXPECT_EQ(CSingleInstance::restartWaitMs(), 2500);
    qunsetenv(CSingleInstance::RestartVariable);
    EXPECT_EQ(CSingleInstance::restartWaitMs(), 0);
}

// ---------------------------------------------------------------- version information

TEST(AppVersionInfo, ReadsTheRecordsAndNumbersOfVersionTxt)
{
    struct Case
    {
        const char *version;
        // The text is split at the dots after a leading capital V is taken off. A field that is no
        // number counts as 0, so "v3" gives 0 and so do "x" and an empty field. Fewer than five
        // fields make all the numbers 0, and a sixth is left out: "4.x.2..5.6" gives 4, 0, 2, 0,
        // 5.
        int numbers[5];
        const char *sent;
    } cases[] = {
        {"V3.1.2.7.9", {3, 1, 2, 7, 9}, "2.20.2.7"},
        {"3.1.2.7", {0, 0, 0, 0, 0}, "-1.20.0.0"},
        {"v3.1.2.7.9", {0, 1, 2, 7, 9}, "-1.20.2.7"},
        {"4.x.2..5.6", {4, 0, 2, 0, 5}, "3.20.2.0"},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        const QString path = writeVersionFile(
            dir, QByteArray("[info]\nversion=") + c.version +
                     "\nreleasedate=20240131\nupdatable=true\nappname=Torvin\n[SelvaneInfo]\nversion=V1.2.3.4.5\n");
        CAppVersionInfo info(path);
        EXPECT_TRUE(info.hasVersionFile()) << c.version;
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(info.getVersionInfo().versionNumbers[i], c.numbers[i]) << c.version << " number " << i;
        EXPECT_EQ(info.getVersionInfo().releaseDate.date(), QDate(2024, 1, 31)) << c.version;
        EXPECT_EQ(info.getVersionInfo().appName, QStringLiteral("Torvin")) << c.version;
        EXPECT_EQ(info.getSelvaneVersionInfo().versionNumbers[4], 5) << c.version;

        QByteArray sent;
        // The text is copied out of the record during the call, so the check below does not depend
        // on how long the record lives. The answer -1 stands for no offer, and checkUpdate then
        // returns false.
        CAppVersionInfo::setUpdateCheck([&sent](Halvo_UpdateInfo *record) {
            sent = QByteArray(record->Version);
            return -1;
        });
        EXPECT_FALSE(info.checkUpdate()) << c.version;
        EXPECT_EQ(sent, QByteArray(c.sent)) << c.version;
    }
    CAppVersionInfo missing(QStringLiteral("/nonexistent/version.txt"));
    EXPECT_FALSE(missing.hasVersionFile());
    EXPECT_FALSE(missing.getVersionInfo().releaseDate.isValid());
    EXPECT_EQ(missing.getVersionInfo().appName, QStringLiteral("Torvin")) << "questions and labels name the program";
    // The callback set last refers to a variable of a round that is over, so it must not stay
    // installed.
    CAppVersionInfo::setUpdateCheck(nullptr);
}

TEST(AppVersionInfo, TheBuildsApplicationFolderHasAVersionFile)
{
    // Every build names its version and date, so About is offered on it.
    const CAppVersionInfo built(AppPaths::inAppDir(QStringLiteral("version.txt")));
    ASSERT_TRUE(built.hasVersionFile());
    const QStringList project = QStringLiteral(TORVIN_PROJECT_VERSION).split(QLatin1Char('.'));
    const VersionRecord &main = built.getVersionInfo();
    // Only the beginning is compared, so a build may add further fields after the project's
    // version.
    EXPECT_TRUE(main.version.startsWith(QStringLiteral("V") + QStringLiteral(TORVIN_PROJECT_VERSION)))
        << main.version.toStdString();
    for (int i = 0; i < project.size(); ++i)
        EXPECT_EQ(main.versionNumbers[i], project[i].toInt()) << i;
    ASSERT_TRUE(main.releaseDate.isValid());
    EXPECT_LE(main.releaseDate.date(), QDate::currentDate());
    EXPECT_EQ(main.appName, QStringLiteral("Torvin"));
    EXPECT_FALSE(main.updatable) << "no update service knows a build";
}

TEST(AppVersionInfo, StartsTheUpdateProgramOnlyForAnAcceptableOffer)
{
    struct Case
    {
        const char *name;
        bool updatable;
        int answer;
        const char *downPath;
        // True needs everything at once: an updatable program, a positive answer and a web address
        // without a user name or password. Each other row breaks one of these, so a failure points
        // to the condition that was lost.
        bool starts;
    } cases[] = {
        {"offered web address", true, 1, "https://127.0.0.1/pkg/Torvin.tar", true},
        {"no update offered", true, -1, "https://127.0.0.1/pkg/Torvin.tar", false},
        {"not updatable", false, 1, "https://127.0.0.1/pkg/Torvin.tar", false},
        {"option-like path", true, 1, "--exec=/bin/sh", false},
        {"local file", true, 1, "file:///tmp/evil", false},
        {"plain path", true, 1, "/tmp/evil", false},
        {"credentials in address", true, 1, "http://user:pw@127.0.0.1/x", false},
        {"empty", true, 1, "", false},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        const QString path = writeVersionFile(dir, QByteArray("[info]\nversion=V3.1.2.7.9\nupdatable=") +
                                                       (c.updatable ? "true" : "false") + "\n");
        CAppVersionInfo info(path);
        // The callback fills the record like a service would, whatever it answers.
        CAppVersionInfo::setUpdateCheck([&c](Halvo_UpdateInfo *record) {
            std::strcpy(record->Version, "4.20.5.6");
            std::strcpy(record->DownPath, c.downPath);
            std::strcpy(record->UpdateTip, "news");
            return c.answer;
        });
        QStringList started;
        // Takes the place of the real start, so no program runs. The program's path becomes entry
        // 0 and its arguments follow from entry 1.
        CAppVersionInfo::setStarter([&started](const QString &program, const QStringList &args) {
            started = QStringList{program} + args;
            return true;
        });
        info.checkUpdate();
        EXPECT_EQ(info.offeredVersionInfo().version, QStringLiteral("V3.20.5.6")) << c.name;
        EXPECT_EQ(info.offeredVersionInfo().whatsNew, QStringLiteral("news")) << c.name;
        int updatedFalse = 0;
        // Connected after checkUpdate, so just the signals sent by startUpdate are counted. The
        // negation adds 1 for false and 0 for true.
        QObject::connect(&info, &CAppVersionInfo::appUpdated, [&updatedFalse](bool on) { updatedFalse += !on; });
        EXPECT_EQ(info.startUpdate(), c.starts) << c.name;
        if (c.starts) {
            ASSERT_EQ(started.size(), 5) << c.name;
            EXPECT_TRUE(started[0].endsWith(QStringLiteral("/Morrik"))) << c.name;
            EXPECT_EQ(started[1], QLatin1String(c.downPath)) << c.name;
            EXPECT_EQ(started[2], AppPaths::inDataRoot(QStringLiteral("updates")) + QLatin1Char('/')) << c.name;
            EXPECT_EQ(started[4], AppPaths::appDir()) << c.name;
        } else {
            EXPECT_TRUE(started.isEmpty()) << c.name;
        }
        // An offer ends the checks whether or not the program started.
        EXPECT_EQ(updatedFalse, c.answer > 0 ? 1 : 0) << c.name;
        // An offer can be used once. A second call starts nothing, even where the first one
        // succeeded.
        EXPECT_FALSE(info.startUpdate()) << c.name;
    }
    CAppVersionInfo::setUpdateCheck(nullptr);
    CAppVersionInfo::setStarter(nullptr);
}

// ---------------------------------------------------------------- automatic capture

TEST(AutoCapture, CapturesEveryPlayingWindowIntoItsChannelFolder)
{
    ClientServices scripted;
    std::vector<ClientServices::PlayingWindow> playing;
    QList<QPair<int, QByteArray>> captured;
    // Refers to the local list, so filling it later changes what the next pass sees without
    // setting the services again.
    scripted.playingWindows = [&playing] { return playing; };
    scripted.getDeviceInfo = [](int device, Halvo_DeviceInfo *info) {
        if (device != 7)
            return false;
        std::strcpy(info->Name, "Gate");
        return true;
    };
    scripted.getCapturePath = [] { return QStringLiteral("/caps"); };
    scripted.captureByWnd = [&captured](int window, int, const QByteArray &path) {
        captured.append({window, path});
        return 1;
    };
    ClientServices::setCurrent(scripted);

    CAutoCapture *capture = CAutoCapture::Instance();
    capture->capturePass();
    EXPECT_TRUE(captured.isEmpty());
    // Each entry is window, device and channel. Channel 0 of device 7 goes to the folder Gate_1,
    // as folders count channels from 1. Device 8 has no information, so its name stays empty and
    // channel 2 goes to the folder _3.
    playing = {{3, 7, 0}, {4, 7, 0}, {9, 8, 2}};
    capture->capturePass();
    ASSERT_EQ(captured.size(), 3);
    // The seventeen digits are year, month, day, hour, minute, second and three digits of
    // milliseconds.
    const QRegularExpression name(QStringLiteral("^/caps/Gate_1/\\d{17}\\.bmp$"));
    EXPECT_EQ(captured[0].first, 3);
    EXPECT_TRUE(name.match(QString::fromLocal8Bit(captured[0].second)).hasMatch()) << captured[0].second.constData();
    EXPECT_EQ(captured[1].first, 4);
    EXPECT_TRUE(captured[2].second.startsWith("/caps/_3/")) << captured[2].second.constData();

    EXPECT_FALSE(capture->isRunning());
    // Switching off a capture that does not run must not start it, whatever interval comes with
    // the call.
    capture->onAutoCapture(false, 60);
    EXPECT_FALSE(capture->isRunning());
    capture->onAutoCapture(true, 30);
    EXPECT_TRUE(capture->isRunning());
    capture->onAutoCapture(false, 30);
    EXPECT_FALSE(capture->isRunning());
    // The capture object goes first and the services after it, so it does not live on with
    // services it was not set up for.
    CAutoCapture::UnInstance();
    ClientServices::setCurrent(ClientServices());

    EXPECT_EQ(CAutoCapture::makeFileName(QStringLiteral("Cam"), 4, QDateTime(QDate(2024, 2, 3), QTime(4, 5, 6, 7))),
              QStringLiteral("/Cam_5/20240203040506007.bmp"));
}

// ---------------------------------------------------------------- system state

TEST(SystemState, FiguresAndTheirColours)
{
    QLabel label;
    struct Case
    {
        // The limit belongs to the red side: 1024 MB is red and 1023 MB is not. The shift by 20
        // below turns megabytes into the bytes that showMemory takes, and the 64-bit type leaves
        // room for them.
        qint64 megabytes;
        const char *text;
        bool red;
    } memory[] = {{1024, "   1024MB", true}, {1023, "   1023MB", false}, {0, "   0MB", false}};
    for (const Case &c : memory) {
        CSystemState::showMemory(&label, c.megabytes << 20);
        EXPECT_EQ(label.text(), QLatin1String(c.text)) << c.megabytes;
        EXPECT_EQ(label.palette().color(QPalette::WindowText) == QColor(255, 0, 0), c.red) << c.megabytes;
    }
    CSystemState::showPercent(&label, 90);
    EXPECT_EQ(label.text(), QStringLiteral("   90%"));
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(255, 0, 0));
    CSystemState::showPercent(&label, 101); // out of range: the text stays
    EXPECT_EQ(label.text(), QStringLiteral("   90%"));
    // Goes from red at 90 back to black at 89, which shows that the colour is set again by each
    // valid figure and does not stick.
    CSystemState::showPercent(&label, 89);
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(Qt::black));

    EXPECT_GT(CSystemState::getMemoryUsage(), 0);
    CSystemState state;
    state.refresh();
    EXPECT_TRUE(state.memoryLabel()->text().endsWith(QStringLiteral("MB")));
}

TEST(SystemState, ProcessFigureIsTheShareOfAllProcessorsAndSaysSo)
{
    // The lower bound of 1 keeps the division at the end of the test defined.
    const int processors = std::max(1, QThread::idealThreadCount());
    CSystemState state;
    EXPECT_TRUE(state.processLabel()->toolTip().contains(QStringLiteral("all %1 processors").arg(processors)))
        << state.processLabel()->toolTip().toStdString();
    EXPECT_TRUE(state.processLabel()->toolTip().contains(QStringLiteral("Torvin")));
    // One thread busy for a while: at most one processor's share, not a
    // figure of one processor.
    std::atomic<bool> stop{false};
    std::thread busy([&] {
        while (!stop) {
        }
    });
    // The two calls frame the busy stretch of 900 ms, so the figure shown after the second one
    // covers the time in which the thread was spinning.
    state.refresh();
    QThread::msleep(900);
    state.refresh();
    stop = true;
    busy.join();
    // Takes off the padding in front and the percent sign at the end, so "   12%" becomes 12.
    const int percent = state.processLabel()->text().trimmed().chopped(1).toInt();
    // With 8 processors one busy thread is 100 / 8 = 12 percent, and 5 more are allowed for other
    // work of the process, which makes 17. A figure relative to a single processor would come
    // close to 100 and fail.
    EXPECT_LE(percent, 100 / processors + 5) << state.processLabel()->text().toStdString();
    EXPECT_GE(percent, 0) << state.processLabel()->text().toStdString();
}
