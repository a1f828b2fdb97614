/*
 * Exercises the hand-over of a password through a private file in the data root, and the lock that
 * tells whether the receiving side runs. The first test goes the whole way: write the file, build
 * the arguments, find the file's name in them again, read it once. The second gives takePassword
 * names and files it must turn down, and looks at what is left on disk. The last takes, releases
 * and forges one lock file, so each of its steps builds on the state the step before left behind.
 */
#include "CSelvaneHandover.h"
#include "CSingleInstance.h"

#include "AppPaths.h"

#include <QFile>
#include <QProcess>
#include <QSysInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Uses lstat, which looks at a link itself and not at its target, so a link to a private file
// would not pass for the file. When the path cannot be examined the result is -1, which equals no
// permission value and makes the comparison with 0600 fail.
int modeOf(const QString &path)
{
    struct stat st
    {
    };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
}

} // namespace

TEST(SelvaneHandover, PasswordArrivesOnceThroughAPrivateFile)
{
    // The empty password must still produce a file and a name, and the umlaut, the blanks and the
    // trailing newline must come back unchanged, without trimming.
    const QStringList passwords{QStringLiteral("s3cret"), QString(), QStringLiteral("pässwörd with spaces\n")};
    for (const QString &password : passwords) {
        const QString name = CSelvaneHandover::writePassword(password);
        ASSERT_FALSE(name.isEmpty());
        const QString path = AppPaths::inDataRoot(name);
        EXPECT_EQ(modeOf(path), 0600) << name.toStdString();

        const QStringList args = CSelvaneHandover::arguments(QStringLiteral("admin"), name);
        EXPECT_EQ(args.first(), QStringLiteral("admin"));
        EXPECT_FALSE(args.join(QLatin1Char(' ')).contains(QStringLiteral("s3cret")));
        ASSERT_EQ(CSelvaneHandover::passwordFileArgument(args), name);

        // The marker equals none of the passwords, so reading back the empty one is told apart
        // from a call that stored nothing.
        QString read = QStringLiteral("untouched");
        ASSERT_TRUE(CSelvaneHandover::takePassword(name, read));
        EXPECT_EQ(read, password);
        EXPECT_FALSE(QFile::exists(path));
        // A second read finds nothing: the hand-over is used once.
        read = QStringLiteral("untouched");
        EXPECT_FALSE(CSelvaneHandover::takePassword(name, read));
        EXPECT_EQ(read, QStringLiteral("untouched"));
    }
    EXPECT_EQ(CSelvaneHandover::arguments(QStringLiteral("admin"), QString()), QStringList{QStringLiteral("admin")});
    EXPECT_TRUE(CSelvaneHandover::passwordFileArgument({QStringLiteral("admin")}).isEmpty());
}

TEST(SelvaneHandover, RefusesFilesThatAreNotPrivateHandOvers)
{
    // Each case prepares a file in the data root and names it; none may be
    // read, and only real hand-over names may be removed.
    struct Case
    {
        const char *what;
        QString name;
        int mode; // 0: no file is prepared
        enum Link
        {
            None,
            Symbolic,
            Hard
        } link;         // the name is a link to a private file elsewhere
        bool keptAfter; // the file must survive the refusal
    };
    const QList<Case> cases{
        {"other data-root file", QStringLiteral("config.ini"), 0600, Case::None, true},
        {"path out of the data root", QStringLiteral("../Selvane-abcdef.handover"), 0, Case::None, false},
        {"readable by others", QStringLiteral("Selvane-open01.handover"), 0644, Case::None, false},
        {"readable by the group", QStringLiteral("Selvane-group1.handover"), 0640, Case::None, false},
        {"link to a private file", QStringLiteral("Selvane-link01.handover"), 0, Case::Symbolic, false},
        {"hard link to a private file", QStringLiteral("Selvane-hard01.handover"), 0, Case::Hard, false},
        {"missing", QStringLiteral("Selvane-gone01.handover"), 0, Case::None, false},
    };
    const QString target = AppPaths::inDataRoot(QStringLiteral("target.txt"));
    for (const Case &c : cases) {
        const QString path = AppPaths::inDataRoot(c.name);
        if (c.mode) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << c.what;
            file.write("leaked");
            file.close();
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(c.mode)), 0);
        }
        if (c.link != Case::None) {
            QFile::remove(target);
            QFile file(target);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("leaked");
            file.close();
            // The target is private by its mode, so a refusal can only be due to the link.
            file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
            if (c.link == Case::Symbolic)
                ASSERT_TRUE(QFile::link(target, path));
            else
                ASSERT_EQ(::link(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()), 0);
        }
        QString read = QStringLiteral("untouched");
        EXPECT_FALSE(CSelvaneHandover::takePassword(c.name, read)) << c.what;
        EXPECT_EQ(read, QStringLiteral("untouched")) << c.what;
        // QFile::exists follows a symbolic link. As the target is shown below to be still there,
        // false here means that the link itself was removed.
        EXPECT_EQ(QFile::exists(path), c.keptAfter) << c.what;
        if (c.link != Case::None) {
            QFile kept(target);
            EXPECT_TRUE(kept.open(QIODevice::ReadOnly)) << "the link's target stays: " << c.what;
            EXPECT_EQ(kept.readAll(), QByteArray("leaked")) << c.what;
        }
    }
}

TEST(SelvaneHandover, RunsOnlyWhileALiveProcessHoldsTheLock)
{
    EXPECT_FALSE(CSelvaneHandover::isRunning()) << "no lock at all";

    // The guard uses the name that isRunning looks for, so both work on the same lock.
    CSingleInstance guard(QLatin1String(CSelvaneHandover::AppName));
    ASSERT_TRUE(guard.tryAcquire());
    EXPECT_TRUE(CSelvaneHandover::isRunning());
    guard.release();
    EXPECT_FALSE(CSelvaneHandover::isRunning());

    // A lock left behind by a process that was killed.
    QProcess gone;
    gone.start(QStringLiteral("true"));
    ASSERT_TRUE(gone.waitForFinished(5000));
    QFile lock(guard.lockPath());
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    // The lock holds three lines: pid, name and host. The host is this machine's own, because a
    // pid can only be judged dead on the machine it belongs to.
    lock.write(QByteArray::number(gone.processId() > 0 ? gone.processId() : 999999) + "\nSelvane\n" +
               QSysInfo::machineHostName().toUtf8() + "\n");
    lock.close();
    EXPECT_FALSE(CSelvaneHandover::isRunning());
    // ... and a new start takes it over.
    EXPECT_TRUE(guard.tryAcquire());
    EXPECT_TRUE(CSelvaneHandover::isRunning());
}
