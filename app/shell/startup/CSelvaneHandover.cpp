#include "CSelvaneHandover.h"

#include "AppPaths.h"
#include "CSingleInstance.h"

#include <QFile>
#include <QLockFile>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Nothing else in the data root may be read or removed through the option.
const QRegularExpression &handoverName()
{
    static const QRegularExpression re(QStringLiteral("^Selvane-[A-Za-z0-9]{6,}\\.handover$"));
    return re;
}

constexpr qint64 MaxPasswordBytes = 4096;

} // namespace

QString CSelvaneHandover::writePassword(const QString &password)
{
    // QTemporaryFile creates the file with owner-only rights before anything
    // is written into it.
    QTemporaryFile file(AppPaths::inDataRoot(QStringLiteral("Selvane-XXXXXX.handover")));
    file.setAutoRemove(false);
    if (!file.open())
        return QString();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    const QByteArray bytes = password.toUtf8();
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        file.remove();
        return QString();
    }
    const QString path = file.fileName();
    file.close();
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QStringList CSelvaneHandover::arguments(const QString &userName, const QString &passwordFile)
{
    QStringList args{userName};
    if (!passwordFile.isEmpty())
        args << QLatin1String(PasswordFileOption) << passwordFile;
    return args;
}

QString CSelvaneHandover::passwordFileArgument(const QStringList &arguments)
{
    const int at = arguments.indexOf(QLatin1String(PasswordFileOption));
    return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1) : QString();
}

bool CSelvaneHandover::takePassword(const QString &fileName, QString &password)
{
    if (!handoverName().match(fileName).hasMatch())
        return false;
    const QByteArray path = QFile::encodeName(AppPaths::inDataRoot(fileName));
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    struct stat st
    {
    };
    // The links are counted before the name goes: a hand-over is a file of
    // its own, never a second name of another private file.
    const bool stated = fd >= 0 && ::fstat(fd, &st) == 0;
    // Removed whatever it turns out to be: a hand-over is read at most once.
    ::unlink(path.constData());
    if (fd < 0)
        return false;
    QByteArray bytes;
    bool ok = stated && S_ISREG(st.st_mode) && st.st_nlink == 1 && st.st_uid == ::geteuid() &&
              (st.st_mode & 077) == 0 && st.st_size <= MaxPasswordBytes;
    if (ok) {
        bytes.resize(static_cast<qsizetype>(st.st_size));
        qsizetype got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, static_cast<size_t>(bytes.size() - got));
            if (n <= 0)
                break;
            got += n;
        }
        ok = got == bytes.size();
    }
    ::close(fd);
    if (!ok)
        return false;
    password = QString::fromUtf8(bytes);
    return true;
}

bool CSelvaneHandover::isRunning()
{
    const CSingleInstance guard{QString::fromLatin1(AppName)};
    QLockFile lock(guard.lockPath());
    qint64 pid = 0;
    QString host;
    QString app;
    if (!lock.getLockInfo(&pid, &host, &app) || pid <= 0)
        return false;
    // A lock written on another machine sharing the folder cannot be checked
    // from here; its holder is taken to run.
    if (!host.isEmpty() && host != QSysInfo::machineHostName())
        return true;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}
