/*
 * Finds the folder of the installation and the folder for written data, and builds paths below
 * both. An environment variable wins in each case; without one, the first comes from the location
 * of the loaded binary and the second is derived from the first. Nothing is cached, so each call
 * looks again.
 */
#include "AppPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <dlfcn.h>

namespace AppPaths {

namespace {

QString folderOfThisCode()
{
    Dl_info info{};
    // dladdr names the loaded file that contains this function, so in a shared library the result
    // is the library's folder and not the program's.
    if (dladdr(reinterpret_cast<void *>(&folderOfThisCode), &info) && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
    return QDir::currentPath();
}

QString stripSlash(QString p)
{
    // The size check keeps the root folder "/" from becoming empty.
    while (p.size() > 1 && p.endsWith('/'))
        p.chop(1);
    return p;
}

bool isWritableFolder(const QString &path)
{
    QFileInfo fi(path);
    return fi.isDir() && fi.isWritable();
}

} // namespace

QString appDir()
{
    const QByteArray env = qgetenv("TORVIN_APP_DIR");
    if (!env.isEmpty())
        return stripSlash(QString::fromLocal8Bit(env));
    return stripSlash(folderOfThisCode());
}

QString dataRoot()
{
    QString root;
    const QByteArray env = qgetenv("TORVIN_HOME");
    if (!env.isEmpty()) {
        root = QString::fromLocal8Bit(env);
    } else {
        const QString app = appDir();
        if (isWritableFolder(app))
            root = app;
        else
            root = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    }
    root = stripSlash(QDir::cleanPath(root));
    QDir().mkpath(root);
    return root;
}

QString inDataRoot(const QString &relative)
{
    QString rel = relative;
    while (rel.startsWith('/'))
        rel.remove(0, 1);
    return dataRoot() + "/" + rel;
}

QString inAppDir(const QString &relative)
{
    QString rel = relative;
    while (rel.startsWith('/'))
        rel.remove(0, 1);
    return appDir() + "/" + rel;
}

} // namespace AppPaths
