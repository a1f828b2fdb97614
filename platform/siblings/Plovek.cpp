// The restore program: Plovek <recovery folder> <user folder> <program name>.
// It waits until the program has ended (its lock in the data root is free),
// then puts the backup set of the recovery folder into the user folder and
// starts the program again, as the client's question promised.
#include "AppPaths.h"
#include "BackupSet.h"
#include "SafePath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>

#include <cstdio>

namespace {
constexpr int WaitForExitMs = 120000;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: Plovek <recovery folder> <user folder> <program name>\n");
        return 2;
    }
    const QString recovery = args[1];
    const QString userFolder = QDir::cleanPath(args[2]);
    // Only a user folder of this installation is restored into.
    const QString users = AppPaths::inDataRoot(QStringLiteral("data/users"));
    if (!QFileInfo(recovery).isDir() || !SafePath::isInside(users, userFolder) ||
        QDir::cleanPath(users) == userFolder) {
        std::fprintf(stderr, "Plovek: refused folders\n");
        return 3;
    }
    const QString programName = SafePath::component(args[3]);
    QLockFile lock(AppPaths::inDataRoot(programName + QStringLiteral(".lock")));
    lock.setStaleLockTime(0);
    if (!lock.tryLock(WaitForExitMs)) {
        std::fprintf(stderr, "Plovek: the program did not end\n");
        return 4;
    }
    QDir().mkpath(userFolder);
    const QStringList failed = BackupSet::copy(recovery, userFolder);
    lock.unlock();
    for (const QString &entry : failed)
        std::fprintf(stderr, "Plovek: not restored: %s\n", qPrintable(entry));
    // Back to the program, whatever could be restored: it is the operator's
    // way to see the result (and the files that stayed as they were).
    const QString program = AppPaths::inAppDir(programName);
    if (!QFileInfo(program).isExecutable() || !QProcess::startDetached(program, {})) {
        std::fprintf(stderr, "Plovek: could not start %s again\n", qPrintable(program));
        return 5;
    }
    return failed.isEmpty() ? 0 : 1;
}
