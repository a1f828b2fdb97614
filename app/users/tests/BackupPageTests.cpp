// The backup page over a real user folder, and a restore through the real
// restore program, which waits for the client's lock.
#include "AppPaths.h"
#include "BackupSet.h"
#include "CAppVersionInfo.h"
#include "CBackupWidget.h"
#include "CMainIni.h"
#include "FacadeTestSupport.h"
#include "FancyMessageBox.h"
#include "FixedText.h"
#include "SafePath.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <unistd.h>

#include <atomic>
#include <functional>
#include <future>
#include <thread>

using namespace facadetest;

namespace {

// Drives the backup page's backup, restore and conversion against a scripted library and real
// files, and checks the outcome with outside programs such as sqlite3 and cmp. The fixture logs a
// user in, creates that user's folder and replaces dialogs, confirmation and quitting with seams.
// Tests set the chosen path, call the page's slots and read the answer from the shared message
// box. Seams have to be installed before the page that uses them is built, and the box is cleared
// wherever old text could pass for a new answer.
QString run(const QString &program, const QStringList &args, int *code = nullptr)
{
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(60000)) << program.toStdString();
    if (code)
        *code = p.exitCode();
    // Trimming drops the newline that ends the program's output, so a plain comparison with "ok"
    // works.
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Polls the condition and handles pending events in between, so timers and queued signals can make
// it true. The condition is tested before the deadline, so it is checked at least once even with a
// timeout of 0.
bool waitFor(const std::function<bool()> &done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Gives each test a logged-in user "tirbo" with an existing folder, and seams that answer from the
// fixture's members. The folder seam reads chosen when it is called, so a test can change the
// answer between two clicks. Exit codes are collected in quitCodes and the test process goes on
// running.
class BackupPage : public FacadeFixture
{
protected:
    void SetUp() override
    {
        FacadeFixture::SetUp();
        script().handlers.GetLoginedUser = [](Halvo_UserInfo *out) {
            *out = Halvo_UserInfo{};
            out->ID = 1;
            FixedText::write(out->Name, "tirbo");
            return 1;
        };
        user = CMainIni::userFolder(QStringLiteral("tirbo"));
        ASSERT_TRUE(QDir().mkpath(user));
        seams.chooseFolder = [this](QWidget *) { return chosen; };
        seams.confirmRestore = [this] { return true; };
        seams.quit = [this](int code) { quitCodes.append(code); };
        CBackupWidget::setSeams(seams);
        // The message box is a single instance, so text from an earlier test would still be there.
        FancyMessageBox::Instance()->setText(QString());
    }
    void TearDown() override
    {
        // The installed seams point at this fixture object and must not outlive it.
        CBackupWidget::setSeams({});
        FacadeFixture::TearDown();
    }
    static QString toast() { return FancyMessageBox::Instance()->text(); }
    // Starts the backup and waits for its message.
    static void backUp(CBackupWidget &page)
    {
        // The spy is connected before the click, so the finished signal cannot be missed however
        // short the copy is.
        QSignalSpy finished(&page, &CBackupWidget::backupFinished);
        page.onDevicesExportClicked();
        ASSERT_TRUE(page.backupRunning());
        ASSERT_TRUE(finished.wait(60000));
        EXPECT_FALSE(page.backupRunning());
    }
    // A log database with a table that a writer keeps adding to.
    void makeDatabase(const QString &file)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        QSqlQuery(db).exec(QStringLiteral("CREATE TABLE logs(id INTEGER PRIMARY KEY, text TEXT)"));
        // One transaction around the 20000 inserts avoids a separate commit for each row, which
        // would make the fixture very slow.
        QSqlQuery(db).exec(QStringLiteral("BEGIN"));
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral("INSERT INTO logs(text) VALUES (?)"));
        for (int i = 0; i < 20000; ++i) {
            insert.addBindValue(QStringLiteral("entry %1").arg(i));
            insert.exec();
        }
        QSqlQuery(db).exec(QStringLiteral("COMMIT"));
        db.close();
        // Qt wants no handle left on a connection when it is removed, so this one is emptied
        // first.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
    }

    QString user, chosen;
    CBackupWidget::Seams seams;
    QList<int> quitCodes;
};

} // namespace

// Fills the user folder with four files that belong to the set and four that do not: a text file,
// a GIF map, a database in a sub-folder and a link to a database outside. The backup then runs
// while a second thread keeps inserting rows into logs.db. The listing of the target proves the
// selection, and sqlite3 proves that the copied database is whole.
TEST_F(BackupPage, BackupCopiesTheSetConsistentlyWhileAWriterAddsEntries)
{
    makeDatabase(user + "/logs.db");
    writeFile(user + "/config.ini", "[Monitor]\nAutoStream=true\n");
    writeFile(user + "/Devices.XML", "<d/>");
    writeFile(user + "/notes.txt", "not part of it");
    writeFile(user + "/maps/a.png", "png");
    writeFile(user + "/maps/b.gif", "gif");
    writeFile(user + "/sub/x.db", "nested");
    QTemporaryDir outside;
    writeFile(outside.filePath("secret.db"), "outside");
    ASSERT_TRUE(QFile::link(outside.filePath("secret.db"), user + "/link.db"));

    std::atomic<bool> stop{false};
    // The thread opens a connection under its own name, because Qt allows a database connection to
    // be used only in the thread that created it.
    std::thread writer([&] {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("writer"));
        db.setDatabaseName(user + "/logs.db");
        // An insert that meets a lock waits up to 5 seconds for it before it gives up.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (db.open()) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("INSERT INTO logs(text) VALUES (?)"));
            while (!stop) {
                q.addBindValue(QStringLiteral("while backing up"));
                q.exec();
                QThread::usleep(200); // a busy log, not a lock held for good
            }
            db.close();
        }
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("writer"));
    });

    QTemporaryDir target;
    CBackupWidget page;
    EXPECT_EQ(page.objectName(), QStringLiteral("MainWidget_CBackupWidget"));
    // No folder has been picked yet, so this click must end with a message and no copy.
    page.onDevicesExportClicked();
    EXPECT_EQ(toast(), QStringLiteral("please select file path"));
    chosen = target.path();
    page.onDevicesExportPathBtnClicked();
    backUp(page);
    stop = true;
    writer.join();
    EXPECT_EQ(toast(), QStringLiteral("Backup data succeed"));
    EXPECT_EQ(BackupSet::entries(target.path()), QStringList({"config.ini", "Devices.XML", "logs.db", "maps/a.png"}));
    EXPECT_EQ(run("sqlite3", {target.filePath("logs.db"), "PRAGMA integrity_check"}), QStringLiteral("ok"));
    // The writer may have added rows before the copy was taken, so 20000 is a lower bound and an
    // exact count cannot be expected.
    EXPECT_GE(run("sqlite3", {target.filePath("logs.db"), "SELECT count(*) FROM logs"}).toInt(), 20000);

    // A refused path must leave the earlier choice in the field, which is why the target is still
    // expected there.
    chosen = QStringLiteral("/tmp/it's");
    page.onDevicesExportPathBtnClicked();
    EXPECT_EQ(toast(), QStringLiteral("path name can't contains American single quotes!"));
    EXPECT_EQ(page.findChild<QLineEdit *>("lineEditBackupPath")->text(), target.path());

    // A copy that cannot be made is named, never reported as success.
    QTemporaryDir readOnly;
    writeFile(readOnly.filePath("config.ini"), "old");
    QFile::setPermissions(readOnly.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    chosen = readOnly.path();
    page.onDevicesExportPathBtnClicked();
    backUp(page);
    // Write permission comes back so that the temporary folder can be removed at the end.
    QFile::setPermissions(readOnly.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Root is not held back by permission bits, so the copy may succeed there and the failure is
    // expected only for other users.
    if (::geteuid() != 0) {
        EXPECT_TRUE(toast().startsWith(QLatin1String("Backup data failed"))) << toast().toStdString();
        EXPECT_TRUE(toast().contains(QLatin1String("config.ini")));
    }
}

// The copy runs beside the event loop: the window answers while it lasts, a
// second backup or a restore waits for its end, and a page closed meanwhile
// waits for the copy instead of leaving it with freed state.
TEST_F(BackupPage, BackupCopiesOnAWorkerWhileTheWindowAnswers)
{
    writeFile(user + "/config.ini", "[Monitor]\nAutoStream=true\n");
    QTemporaryDir target;
    chosen = target.path();
    struct Case
    {
        const char *name;
        bool closeWhileCopying;
    } cases[] = {{"copy ends, page stays", false}, {"page closed while copying", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The promise is a gate: the copy seam blocks on the shared future until the test sets the
        // value, which keeps the backup running for as long as the checks need.
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        std::atomic<int> copies{0};
        std::atomic<bool> onGuiThread{false};
        // The future is captured by value and the counters by reference. After the gate opens the
        // real copy runs, so the target folder can still be checked at the end.
        seams.copy = [&, released](const QString &from, const QString &to) {
            ++copies;
            onGuiThread = QThread::currentThread() == qApp->thread();
            released.wait();
            return BackupSet::copy(from, to);
        };
        CBackupWidget::setSeams(seams);
        auto page = std::make_unique<CBackupWidget>();
        page->onDevicesExportPathBtnClicked();
        QSignalSpy finished(page.get(), &CBackupWidget::backupFinished);
        page->onDevicesExportClicked();
        ASSERT_TRUE(waitFor([&] { return copies.load() == 1; }, 5000));
        EXPECT_FALSE(onGuiThread.load());
        // The event loop turns while the copy is held.
        bool ticked = false;
        QTimer::singleShot(0, [&] { ticked = true; });
        ASSERT_TRUE(waitFor([&] { return ticked; }, 5000));
        EXPECT_TRUE(page->backupRunning());
        // The buttons carry the skin's object name; their texts tell them apart.
        QToolButton *backup = nullptr, *recovery = nullptr;
        // The nested conditional chooses which variable is assigned. A button with the text
        // "Backup" goes to backup, one with "Recovery" to recovery, and another button is assigned
        // to itself, which changes nothing.
        for (QToolButton *b : page->findChildren<QToolButton *>())
            (b->text() == QLatin1String("Backup") ? backup : b->text() == QLatin1String("Recovery") ? recovery : b) = b;
        ASSERT_TRUE(backup && recovery);
        EXPECT_FALSE(backup->isEnabled());
        EXPECT_FALSE(recovery->isEnabled());
        // A second click during a copy has to be ignored silently. The empty message is checked
        // here and the count of one copy at the end of the case.
        page->onDevicesExportClicked();
        EXPECT_TRUE(toast().isEmpty()) << toast().toStdString();
        if (c.closeWhileCopying) {
            // Destroying the page blocks this thread until the copy ends, so another thread must
            // open the gate. The 50 ms pause gives the destructor time to begin waiting first.
            std::thread later([&] {
                QThread::msleep(50);
                release.set_value();
            });
            page.reset(); // returns once the copy has ended
            later.join();
            // Events still queued by the ended copy are delivered now, so a late message would
            // show up in the next check.
            QCoreApplication::processEvents();
            EXPECT_TRUE(toast().isEmpty()) << "a closed page says nothing";
        } else {
            release.set_value();
            ASSERT_TRUE(finished.wait(30000));
            EXPECT_EQ(toast(), QStringLiteral("Backup data succeed"));
            EXPECT_TRUE(backup->isEnabled());
            EXPECT_TRUE(recovery->isEnabled());
        }
        EXPECT_EQ(copies.load(), 1);
        // The file is expected in both cases, because closing the page waits for the copy and does
        // not cancel it.
        EXPECT_EQ(BackupSet::entries(target.path()), QStringList{"config.ini"});
        // The next case expects an empty message while its copy is held, so the success text must
        // go.
        FancyMessageBox::Instance()->setText(QString());
    }
}

TEST_F(BackupPage, RestoreStartsPlovekWhichWaitsForTheClientAndRestoresOnlyTheSet)
{
    writeFile(user + "/config.ini", "[Monitor]\nAutoStream=true\n");
    writeFile(user + "/maps/a.png", "png");
    makeDatabase(user + "/logs.db");
    QTemporaryDir backup;
    ASSERT_TRUE(BackupSet::copy(user, backup.path()).isEmpty());
    // A hostile recovery folder besides: other names, a link, a sub-folder.
    writeFile(backup.filePath("evil.sh"), "rm -rf /");
    writeFile(backup.filePath("sub/inner.db"), "nested");
    QTemporaryDir outside;
    writeFile(outside.filePath("passwd.ini"), "outside");
    ASSERT_TRUE(QFile::link(outside.filePath("passwd.ini"), backup.filePath("linked.ini")));

    // Without these changes the comparison at the end would succeed even if nothing had been
    // restored.
    writeFile(user + "/config.ini", "changed since");
    QFile::remove(user + "/maps/a.png");

    // The client still runs: its lock is held.
    const QString appName = CAppVersionInfo::Instance()->getVersionInfo().appName;
    // The lock's name is built from the application name, which is also the last argument the page
    // gives to Plovek.
    QLockFile clientLock(AppPaths::inDataRoot(SafePath::component(appName) + QStringLiteral(".lock")));
    ASSERT_TRUE(clientLock.tryLock(0));

    // The program Plovek starts again once it restored: a stand-in that notes
    // its start in an application folder of its own.
    QTemporaryDir appFolder;
    const QString restarted = appFolder.filePath("restarted");
    const QString stand = appFolder.filePath(SafePath::component(appName));
    // The script writes a marker file, and the appearance of that file shows that the program was
    // started again.
    writeFile(stand, QStringLiteral("#!/bin/sh\necho started > '%1'\n").arg(restarted).toUtf8());
    QFile::setPermissions(stand, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcess plovek;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TORVIN_APP_DIR"), appFolder.path());
    plovek.setProcessEnvironment(environment);
    QString program;
    QStringList args;
    seams.startDetached = [&](const QString &p, const QStringList &a) {
        // The program path the page asks for is recorded and checked later, while the binary
        // started is the one at PLOVEK_PATH. The page's arguments are passed on unchanged.
        program = p;
        args = a;
        plovek.start(QStringLiteral(PLOVEK_PATH), a);
        return plovek.waitForStarted(5000);
    };
    CBackupWidget::setSeams(seams);
    CBackupWidget page;
    chosen = backup.path();
    page.onDevicesImportPathBtnClicked();
    page.onDevicesImportClicked();
    EXPECT_TRUE(program.endsWith(QLatin1String("/Plovek"))) << program.toStdString();
    // The order counts: backup folder first, then the user folder to restore into, then the
    // application name.
    EXPECT_EQ(args, QStringList({backup.path(), user, appName}));
    EXPECT_EQ(quitCodes, QList<int>{0}) << "the client ends with 0 once Plovek runs";

    EXPECT_FALSE(plovek.waitForFinished(700)) << "Plovek waits for the client";
    // Still running is not enough, so the content is read too: the changed text must be untouched
    // while the lock is held.
    QFile early(user + "/config.ini");
    ASSERT_TRUE(early.open(QIODevice::ReadOnly));
    EXPECT_EQ(early.readAll(), QByteArray("changed since"));
    // Releasing the lock is what lets Plovek go on, so the check of the untouched file has to come
    // before it.
    clientLock.unlock();
    ASSERT_TRUE(plovek.waitForFinished(30000));
    EXPECT_EQ(plovek.exitCode(), 0) << plovek.readAllStandardError().toStdString();
    // "reboot application now": the program comes back after the restore.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(restarted); }, 10000));

    for (const QString &entry : {QStringLiteral("config.ini"), QStringLiteral("maps/a.png")}) {
        // cmp ends with 0 only for identical files, and starting from -1 keeps an unset code from
        // looking like a match.
        int code = -1;
        run("cmp", {backup.filePath(entry), user + "/" + entry}, &code);
        EXPECT_EQ(code, 0) << entry.toStdString();
    }
    EXPECT_EQ(run("sqlite3", {user + "/logs.db", "PRAGMA integrity_check"}), QStringLiteral("ok"));
    // exists() follows links and is false for a link whose target is gone, so isSymLink() is asked
    // as well.
    for (const char *never : {"evil.sh", "sub", "linked.ini"})
        EXPECT_FALSE(QFileInfo::exists(user + "/" + never) || QFileInfo(user + "/" + never).isSymLink()) << never;
}

// Goes through the refusals in turn on one page: no folder, the answer No, and a program that
// fails to start. The client has to keep running in all three.
TEST_F(BackupPage, RestoreIsRefusedWithoutFolderAnswerOrStartedProgram)
{
    QTemporaryDir backup;
    int starts = 0;
    bool startWorks = false, yes = false;
    seams.confirmRestore = [&] { return yes; };
    // The comma operator counts the attempt and then returns startWorks, which stays false
    // throughout this test.
    seams.startDetached = [&](const QString &, const QStringList &) { return ++starts, startWorks; };
    CBackupWidget::setSeams(seams);
    CBackupWidget page;
    page.onDevicesImportClicked();
    EXPECT_EQ(toast(), QStringLiteral("please select file path"));
    chosen = backup.path();
    page.onDevicesImportPathBtnClicked();
    page.onDevicesImportClicked();
    EXPECT_EQ(starts, 0) << "No starts nothing";
    yes = true;
    page.onDevicesImportClicked();
    EXPECT_EQ(starts, 1);
    EXPECT_TRUE(quitCodes.isEmpty()) << "a restore program that did not start does not end the client";

    // Plovek itself restores only into a user folder of this installation.
    QTemporaryDir elsewhere;
    // The three targets are a folder outside the data root, a users folder that is not one user's
    // own, and the data root itself. Plovek must answer each with exit code 3.
    for (const QString &target : {elsewhere.path(), AppPaths::inDataRoot("data/users"), AppPaths::dataRoot()}) {
        int code = -1;
        run(QStringLiteral(PLOVEK_PATH), {backup.path(), target, "Torvin"}, &code);
        EXPECT_EQ(code, 3) << target.toStdString();
    }
}

// Runs refused picks through a single page, then one valid conversion. The library is scripted
// here, so the test checks the call it receives and not a converted file.
TEST_F(BackupPage, ConversionNeedsAnH264FileAndAnExistingFolderAndKeepsTheSource)
{
    QTemporaryDir folder;
    QString file;
    seams.chooseFile = [&](QWidget *) { return file; };
    CBackupWidget::setSeams(seams);
    CBackupWidget page;
    struct Case
    {
        QString file, folder, message;
    };
    // The cases share the page, so a field keeps its value from one to the next. The second shows
    // that the suffix check is case-sensitive: "cam1.H264" is refused and "cam1.h264" passes. The
    // last is refused at the pick, which is why the field still holds "/rec/cam1.h264" after the
    // loop.
    const Case refused[] = {
        {QString(), folder.path(), "Please select record file format in h264"},
        {"/rec/cam1.H264", folder.path(), "Please select record file format in h264"},
        {"/rec/cam1.h264", QString(), "please select file path"},
        {"/rec/cam1.h264", folder.filePath("missing"), "Directory does not exist"},
        {"/rec/it's.h264", folder.path(), "path name can't contains American single quotes!"},
    };
    for (const Case &c : refused) {
        file = c.file;
        chosen = c.folder;
        FancyMessageBox::Instance()->setText(QString());
        page.onbtnH264BackClicked();
        page.onbtnAviBrowseClicked();
        // A refused pick says so at once and leaves the field as it was.
        if (toast().isEmpty())
            page.onbtnConvertClicked();
        EXPECT_EQ(toast(), c.message) << c.file.toStdString() << " " << c.folder.toStdString();
    }
    EXPECT_EQ(page.findChild<QLineEdit *>("lineEditH264File")->text(), "/rec/cam1.h264");
    // A refusal has to come before the library is asked, so no conversion call may be recorded so
    // far.
    EXPECT_TRUE(script().callsTo("ChangedRecordFormatFromH264ToAVI").isEmpty());

    file = "/rec/cam1_0001.h264";
    chosen = folder.path();
    page.onbtnH264BackClicked();
    page.onbtnAviBrowseClicked();
    page.onbtnConvertClicked();
    const auto calls = script().callsTo("ChangedRecordFormatFromH264ToAVI");
    ASSERT_EQ(calls.size(), 1);
    // The target is the chosen folder plus the source's base name with the new suffix:
    // "/rec/cam1_0001.h264" becomes "cam1_0001.avi" in that folder.
    EXPECT_EQ(calls[0].args,
              QVariantList({QByteArray("/rec/cam1_0001.h264"), (folder.path() + "/cam1_0001.avi").toUtf8(), 0}));
    // The scripted library converts nothing, so the test raises the success signal itself to bring
    // up the final message.
    emit CGlobalLogic::Instance()->emitConverSuccess();
    EXPECT_EQ(toast(), "Convert finish");
}
