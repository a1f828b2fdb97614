/*
 * Starts the built Selvane executable as a child process and judges it from outside: by the status
 * in the settings file, the instance lock, its output, its files and its exit code. A test
 * prepares the data root, starts the program, waits in settledStatus until the login has an
 * outcome, and ends it with a stop request written to the same settings file or with a signal.
 * Because the child has its own memory, the data root and the command line are the only ways in.
 * The waits poll against deadlines, so a child that hangs fails its test instead of blocking the
 * run.
 */
#include "CMainIni.h"
#include "CRunStatus.h"
#include "CSelvaneHandover.h"
#include "HalvoClient.h"
#include "IniFile.h"
#include "ShellTestSupport.h"

#include "AppPaths.h"
#include "DefaultUser.h"
#include "FixedText.h"
#include "StringCipher.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

#include <signal.h>
#include <sys/stat.h>

namespace {

// The real Selvane program over the real library and the simulated fleet.
class SelvaneProcessTest : public shelltest::FreshDataRoot
{
protected:
    // A test that stopped at a failed assertion leaves its child running; it is ended here, before
    // the base's TearDown, so that it cannot go on working in the data root.
    void TearDown() override
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
        shelltest::FreshDataRoot::TearDown();
    }

    static int status() { return CRunStatus(CMainIni::appSettingsPath()).read(-1); }

    // An ASSERT in here ends only this helper, not the test; a failed start then shows up in the
    // caller's next check.
    void start(const QStringList &args, const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
    {
        m_process.setProcessEnvironment(env);
        m_process.setProgram(AppPaths::inAppDir(QStringLiteral("Selvane")));
        m_process.setArguments(args);
        m_process.start();
        ASSERT_TRUE(m_process.waitForStarted(5000));
    }

    // Waits until the status leaves "starting" (or the key is missing).
    int settledStatus()
    {
        const QDeadlineTimer deadline(20000);
        while (!deadline.hasExpired()) {
            const int s = status();
            if (s != -1 && s != CRunStatus::Starting)
                return s;
            QThread::msleep(20);
        }
        // Out of time: the last value is returned as it is, so the caller's comparison reports
        // where the program got stuck.
        return status();
    }

    // Reads an entry of the process's /proc folder, such as its command line or environment; empty
    // when it cannot be opened.
    static QByteArray procFile(qint64 pid, const char *name)
    {
        QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Everything the program wrote into the data root's logs.
    static QByteArray logs()
    {
        QByteArray all;
        QDirIterator it(AppPaths::dataRoot(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            // Settings files are left out; every other file below the data root is taken for a
            // log.
            if (!file.fileName().endsWith(QLatin1String(".ini")) && file.open(QIODevice::ReadOnly))
                all += file.readAll();
        }
        return all;
    }

    QProcess m_process;
};

} // namespace

// Runs the program once per case, with the password handed over in a file or stored encrypted in
// the settings. Besides the login's outcome it checks that the password shows up neither in the
// command line and environment nor in the output and logs, and that a stop request ends the
// program with code 0 even after a failed login.
TEST_F(SelvaneProcessTest, HandedOverAccountsOnTheRealLibrary)
{
    struct Case
    {
        const char *what;
        QString password;
        bool handOver; // false: the account stored in config.ini is used
        int status;
    };
    const QString user = QString::fromLatin1(DefaultUser::kName);
    const QList<Case> cases{
        {"right password", QStringLiteral("admin"), true, CRunStatus::Running},
        {"wrong password", QStringLiteral("wrong-pw-42"), true, CRunStatus::LoginFailed},
        {"empty password", QString(), true, CRunStatus::LoginFailed},
        {"stored account", QStringLiteral("admin"), false, CRunStatus::Running},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        useNewRoot();
        QStringList args;
        QString handOver;
        if (c.handOver) {
            // The answer is a name relative to the data root; an empty password also gets a file.
            handOver = CSelvaneHandover::writePassword(c.password);
            struct stat st
            {
            };
            ASSERT_EQ(::stat(QFile::encodeName(AppPaths::inDataRoot(handOver)).constData(), &st), 0);
            // The mask drops the file type bits of st_mode and leaves the permissions: read and
            // write for the owner, nothing for anyone else.
            EXPECT_EQ(st.st_mode & 0777, 0600u);
            args = CSelvaneHandover::arguments(user, handOver);
        } else {
            QString hex;
            ASSERT_TRUE(EncryptUserPassword(c.password, hex));
            IniFile ini(CMainIni::appSettingsPath());
            ini.setValue(QStringLiteral("Selvane/UserName"), user);
            ini.setValue(QStringLiteral("Selvane/Password"), hex);
        }
        // With a stored account the argument list is empty, which sends the program to the
        // settings file.
        start(args);
        EXPECT_EQ(settledStatus(), c.status);
        // The lock is held after a failed login too: the program stays up and waits.
        EXPECT_TRUE(CSelvaneHandover::isRunning());
        // By the time the status has settled the password has been read and its file must be gone.
        if (c.handOver) {
            EXPECT_FALSE(QFile::exists(AppPaths::inDataRoot(handOver)));
        }
        const qint64 pid = m_process.processId();
        // An empty password is skipped here and below, since every byte array contains the empty
        // one.
        if (!c.password.isEmpty()) {
            EXPECT_FALSE(procFile(pid, "cmdline").contains(c.password.toUtf8()));
            EXPECT_FALSE(procFile(pid, "environ").contains(c.password.toUtf8()));
        }

        ASSERT_TRUE(CRunStatus::requestStop(CMainIni::appSettingsPath()));
        ASSERT_TRUE(m_process.waitForFinished(20000));
        EXPECT_EQ(m_process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(m_process.exitCode(), 0);
        EXPECT_EQ(status(), CRunStatus::Exited);
        EXPECT_FALSE(CSelvaneHandover::isRunning());
        if (!c.password.isEmpty()) {
            // Collected after the exit, so that messages from the shutdown are searched as well.
            const QByteArray output = m_process.readAllStandardError() + m_process.readAllStandardOutput() + logs();
            EXPECT_FALSE(output.contains(c.password.toUtf8()));
        }
    }
}

// SIGKILL cannot be caught, so the program gets no chance to write its final status. The settings
// file goes on saying Running, while the lock ends with the process; this is why isRunning has to
// go by the lock and not by the status.
TEST_F(SelvaneProcessTest, AKilledInstanceIsNotRunningAndANewStartTakesOver)
{
    const QString user = QString::fromLatin1(DefaultUser::kName);
    start(CSelvaneHandover::arguments(user, CSelvaneHandover::writePassword(QStringLiteral("admin"))));
    ASSERT_EQ(settledStatus(), CRunStatus::Running);
    ::kill(static_cast<pid_t>(m_process.processId()), SIGKILL);
    ASSERT_TRUE(m_process.waitForFinished(5000));
    EXPECT_EQ(status(), CRunStatus::Running) << "the dead instance's status is left behind";
    EXPECT_FALSE(CSelvaneHandover::isRunning()) << "and does not count";

    start(CSelvaneHandover::arguments(user, CSelvaneHandover::writePassword(QStringLiteral("admin"))));
    // The lock is awaited first. The dead instance's Running is still in the file, and
    // settledStatus would take it for the new one's at once.
    const QDeadlineTimer deadline(20000);
    while (!CSelvaneHandover::isRunning() && !deadline.hasExpired())
        QThread::msleep(20);
    EXPECT_TRUE(CSelvaneHandover::isRunning());
    EXPECT_EQ(settledStatus(), CRunStatus::Running);
    ASSERT_TRUE(CRunStatus::requestStop(CMainIni::appSettingsPath()));
    ASSERT_TRUE(m_process.waitForFinished(20000));
    EXPECT_EQ(m_process.exitCode(), 0);
    EXPECT_EQ(status(), CRunStatus::Exited);
}

// Crashes a running program with SIGSEGV and reads the arguments its crash handler gave to the
// error-report program. The version file holds a different version and date in each of its two
// sections, so a report that used the general [info] section would fail the comparison.
TEST_F(SelvaneProcessTest, CrashReportCarriesSelvanesOwnVersion)
{
    // An application folder of its own with a version.txt: the build's
    // folder with everything else linked in.
    const QString appDir = root() + QStringLiteral("/app");
    ASSERT_TRUE(QDir().mkpath(appDir));
    for (const QFileInfo &entry : QDir(AppPaths::appDir()).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        // Left out of the links because a file of that name is written below; writing through a
        // link would change the one in the build's folder.
        if (entry.fileName() == QLatin1String("version.txt"))
            continue;
        ASSERT_TRUE(QFile::link(entry.absoluteFilePath(), appDir + QLatin1Char('/') + entry.fileName()));
    }
    writeFile(appDir + QStringLiteral("/version.txt"), "[info]\nversion=V9.20.8.7.6\nreleasedate=20200101\n"
                                                       "[SelvaneInfo]\nversion=V1.20.3.4.5\nreleasedate=20261224\n");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Set for the child only; this process keeps its own application folder, from which start
    // takes the executable.
    env.insert(QStringLiteral("TORVIN_APP_DIR"), appDir);
    start(CSelvaneHandover::arguments(QString::fromLatin1(DefaultUser::kName),
                                      CSelvaneHandover::writePassword(QStringLiteral("admin"))),
          env);
    // Waits for the login, so that the signal hits a program in full operation.
    ASSERT_EQ(settledStatus(), CRunStatus::Running);
    ::kill(static_cast<pid_t>(m_process.processId()), SIGSEGV);
    ASSERT_TRUE(m_process.waitForFinished(10000));

    // The error-report program runs detached; its record tells its arguments.
    QByteArray line;
    const QDeadlineTimer deadline(10000);
    // The child's end does not mean the record is there yet, so the file is polled until it has
    // content.
    while (line.isEmpty() && !deadline.hasExpired()) {
        QThread::msleep(20);
        line = readFile(AppPaths::inDataRoot(QStringLiteral("Pellan.args.json"))).trimmed();
    }
    const QJsonArray args = QJsonDocument::fromJson(line).array();
    ASSERT_EQ(args.size(), 7) << line.constData();
    EXPECT_TRUE(args[0].toString().endsWith(QStringLiteral("/Selvane")));
    EXPECT_EQ(args[1].toString(), QStringLiteral("Selvane"));
    EXPECT_EQ(args[3].toString(), QStringLiteral("V1.20.3.4.5"));
    EXPECT_EQ(args[4].toString(), QStringLiteral("5"));
    EXPECT_EQ(args[5].toString(), QStringLiteral("20261224"));
}

namespace {

// Atomic because the library may call back on a thread of its own while the test reads the count.
std::atomic<int> g_loads{0};

// The library's event callback. Only the one event that the test waits for after its login is
// counted; everything else is ignored.
void countLoads(int category, int code, int, int, int, intptr_t, intptr_t, intptr_t, void *)
{
    if (category == 3 && code == 21)
        ++g_loads;
}

// Asks the condition before the deadline, so it is tried at least once. The thread sleeps between
// tries and handles no Qt events; a condition that needs them must see to that itself.
bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}

} // namespace

// Takes an alarm all the way from a simulated device to a video file. This process first uses the
// library itself to store the device and the recording plan, then lets go of it and starts the
// program on the same data root. The program's stderr shows the alarm's start and stop, and
// ffprobe judges the file that results.
TEST_F(SelvaneProcessTest, ScriptedAlarmStartAndStopGiveOneLocalAlarmRecording)
{
    // One simulated DVR whose first channel reports movement a while after
    // the client subscribes to its alarms, and its end later (the alarm state
    // 0 begins, any other value ends).
    writeFile(AppPaths::inDataRoot(QStringLiteral("fleet.json")),
              R"({"devices": [{"name": "Alarm DVR", "vendor": 0, "type": "dvr", "address": "127.0.7.31", "port": 34567,
                   "analog": 2, "alarmScript": [{"afterMs": 8000, "event": 4, "channel": 0, "status": 0},
                                                 {"afterMs": 14000, "event": 4, "channel": 0, "status": 1}]}]})");
    IniFile(CMainIni::appSettingsPath()).setValue(QStringLiteral("AlarmGlobal/PreRecordTime"), 5);

    // The recording-plan page's part, through the library: the device, its
    // first channel in slot 1 of the plan with scheduled and motion recording
    // around now, and the schedule program's disk.
    const QString user = QString::fromLatin1(DefaultUser::kName);
    // Counted from this login on: an earlier run in the process counted too.
    g_loads = 0;
    ASSERT_EQ(Halvo_Client_Init(0, &countLoads, nullptr, HalvoClientType_Torvin), 0);
    ASSERT_EQ(Halvo_Client_UserLogin(DefaultUser::kName, "admin", HALVO_USER_ACCOUNT_LOCAL, ""), 1);
    // The login's answer alone is not enough: the device is added only after the counted event has
    // come.
    ASSERT_TRUE(waitUntil([] { return g_loads.load() > 0; }, 10000));
    Halvo_Client_AddDeviceByIP("127.0.7.31", 34567, "admin", "", 0, "Alarm DVR", 0, 0, 0, 0);
    Halvo_DeviceInfo device{};
    ASSERT_GT(Halvo_Client_GetFirstDevice(&device, 0), 0);
    const QDateTime now = QDateTime::currentDateTime();
    // Periods are given in seconds since midnight, on the local clock.
    const int second = now.time().msecsSinceStartOfDay() / 1000;
    // Zeroed, so the days and periods not set below stay empty.
    Halvo_SelvaneTimeInfo week{};
    week.DeviceID = device.ID;
    week.Channel = 0;
    // Qt counts Monday as 1 and Sunday as 7; the remainder puts Sunday at index 0 and leaves
    // Monday at 1. The period reaches ten minutes to both sides but stays within the day: at 00:05
    // second is 300, which gives 0 to 900 instead of starting at -300.
    week.Days[now.date().dayOfWeek() % 7].Periods[0] = {HALVO_SELVANE_SCHEDULE_BIT | 2, qMax(0, second - 600),
                                                        qMin(86400, second + 600)};
    ASSERT_EQ(Halvo_Client_AddSelvaneTime(&week), 1);
    Halvo_SelvaneDeviceInfo slot{};
    slot.ID = 1;
    slot.DeviceID = device.ID;
    // Has to name the same device and channel as the week above, since the two together make up
    // the plan.
    slot.RecordChannel = 0;
    FixedText::write(slot.Name, FixedText::bytes(device.Name));
    FixedText::write(slot.Address, FixedText::bytes(device.Address));
    slot.Port = device.Port;
    FixedText::write(slot.UserName, FixedText::bytes(device.UserName));
    ASSERT_EQ(Halvo_Client_AddSelvaneDevice(slot), 1);
    // Ends this process's use of the library, so that from here on only the program works with the
    // data root.
    ASSERT_EQ(Halvo_Client_UnInit(), 0);
    const QString disk = root() + QStringLiteral("/disk");
    ASSERT_TRUE(QDir().mkpath(disk));
    {
        // The disk settings belong to the user and go into that user's own config.ini, not into
        // the application's settings file used above.
        IniFile userIni(AppPaths::inDataRoot(QStringLiteral("data/users/%1/config.ini").arg(user)));
        userIni.setValue(QStringLiteral("Selvane/DiskNo"), disk);
        userIni.setValue(QStringLiteral("Selvane/DiskReserveSpace"), 0);
        userIni.setValue(QStringLiteral("Selvane/AlarmRecordDelayTime"), 1);
    }

    start(CSelvaneHandover::arguments(user, CSelvaneHandover::writePassword(QStringLiteral("admin"))));
    ASSERT_EQ(settledStatus(), CRunStatus::Running);
    // The facade names every alarm it hands to the library's alarm recording:
    // device, address, channel, alarm type (2 motion) and state.
    const QByteArray prefix = "CGlobalLogic::onAlarmInfo  " + QByteArray::number(device.ID) + " 127.0.7.31 0 2 ";
    // Each read empties the process's buffer, so the pieces are joined here; a line can arrive
    // split, and the start is looked up again later.
    QByteArray output;
    // Waits for the stop, which the script sends 14 s after the subscription; 40 s leaves room for
    // the subscription itself.
    EXPECT_TRUE(waitUntil(
        [&] {
            m_process.waitForReadyRead(50);
            output += m_process.readAllStandardError();
            return output.contains(prefix + "1");
        },
        40000));
    // -1 when the start never came, which the next check reports.
    const qsizetype started = output.indexOf(prefix + "0");
    EXPECT_GE(started, 0) << "the start (state 0)";
    EXPECT_GT(output.indexOf(prefix + "1"), started) << "then the stop";
    // The recording ends once it has run the delay after the stop.
    QThread::msleep(3000);
    ASSERT_TRUE(CRunStatus::requestStop(CMainIni::appSettingsPath()));
    ASSERT_TRUE(m_process.waitForFinished(20000));
    EXPECT_EQ(m_process.exitCode(), 0);

    QStringList files;
    // Searched with all its subfolders, so the test does not depend on how the files are sorted
    // below Motion.
    QDirIterator it(disk + QStringLiteral("/Records/Record Plan/Motion"), {QStringLiteral("*.avi")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    ASSERT_EQ(files.size(), 1) << "one motion recording";
    // Needs ffprobe on the search path; if it cannot be started, waitForFinished answers false and
    // the test fails there.
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                 QStringLiteral("stream=codec_type,codec_name:format=duration"), QStringLiteral("-of"),
                 QStringLiteral("compact"), files.first()});
    ASSERT_TRUE(probe.waitForFinished(20000));
    const QString info = QString::fromUtf8(probe.readAllStandardOutput());
    EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("codec_type=video"))) << info.toStdString();
    // From the alarm's start to its stop (6 s) and the delay after it.
    const QRegularExpressionMatch duration = QRegularExpression(QStringLiteral("duration=([0-9.]+)")).match(info);
    ASSERT_TRUE(duration.hasMatch()) << info.toStdString();
    // The script gives 14 - 8 = 6 s between start and stop, and the delay is set to 1. The bounds
    // are wide because pre-recording is on and the exact cut is not the point here.
    EXPECT_GT(duration.captured(1).toDouble(), 4.0);
    EXPECT_LT(duration.captured(1).toDouble(), 20.0);
    // Kept in the test report, squeezed to one line.
    RecordProperty("AlarmRecording", info.simplified().toStdString());
}
