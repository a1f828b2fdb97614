/*
 * Reads and writes the program's settings in two ini files, one for the application and one in the
 * folder of the logged-in user, with a shared cache in front. A key's read mode decides whether
 * get reads the file again or answers from the cache, which loadData fills on first use. Writes go
 * to the cache and the file together, and saveData writes the keys kept for exit from the cache.
 * The user file's path depends on the login name, itself a setting in the application file.
 */
#include "CMainIni.h"

#include "AppPaths.h"
#include "IniFile.h"
#include "UserFolders.h"

#include <QDir>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <atomic>

using namespace SettingsKeys;

namespace {

// The class-wide cached values, one per key (keys that share a path share a
// value), plus the loaded flag.
struct Cache
{
    // Guards values. The loaded flag is atomic so that cached() can test it without the lock.
    QMutex mutex;
    std::atomic<bool> loaded{false};
    QHash<QString, QVariant> values; // case-folded path -> value
};

Cache &cache()
{
    static Cache c;
    return c;
}

QString cacheKey(const Key &key)
{
    // Folding the case lets paths that differ only in case share one entry.
    return QString::fromLatin1(key.path).toCaseFolded();
}

// Caller holds the mutex.
QVariant cachedLocked(const Key &key)
{
    const auto it = cache().values.constFind(cacheKey(key));
    return it != cache().values.constEnd() ? it.value() : key.defaultValue();
}

QVariant cached(const Key &key)
{
    // Done before the lock is taken, because loadData locks the same mutex and QMutex is not
    // recursive by default.
    if (!cache().loaded.load(std::memory_order_acquire))
        CMainIni::loadData();
    QMutexLocker lock(&cache().mutex);
    return cachedLocked(key);
}

void store(const Key &key, const QVariant &v)
{
    QMutexLocker lock(&cache().mutex);
    cache().values.insert(cacheKey(key), v);
}

QString fileOf(const Key &key)
{
    // For a user key this reads the login settings through the cache, so it must not be called
    // with the mutex held.
    return key.file == File::User ? CMainIni::userSettingsPath() : CMainIni::appSettingsPath();
}

// Per-call keys: read the file, keep the result in the cache, return it.
QVariant readNow(const Key &key)
{
    IniFile file(fileOf(key));
    const QVariant v = read(file, key);
    store(key, v);
    return v;
}

QVariant get(const Key &key)
{
    return key.read == Read::PerCall ? readNow(key) : cached(key);
}

void put(const Key &key, const QVariant &v)
{
    IniFile file(fileOf(key));
    store(key, v);
    write(file, key, v);
}

// Non-Latin-1 characters would turn into '?' on the way; such a name was
// decoded properly already and stays as it is.
QString redecodedFamily(const QString &family)
{
    for (const QChar c : family) {
        if (c.unicode() > 0xFF)
            return family;
    }
    // Takes the characters as raw bytes, at most 255, and decodes them in the local encoding. With
    // UTF-8 the bytes C3 A9, read as two Latin-1 characters, become é. An é that is already right
    // is the lone byte E9, which does not decode, so the name is returned unchanged.
    QByteArray bytes = family.toLatin1().left(255);
    const QString decoded = QString::fromLocal8Bit(bytes);
    return decoded.contains(QChar::ReplacementCharacter) ? family : decoded;
}

} // namespace

void CMainIni::loadData()
{
    Cache &c = cache();
    QMutexLocker lock(&c.mutex);
    // Checked again under the mutex, since another thread may have finished loading while this one
    // waited.
    if (c.loaded.load(std::memory_order_relaxed))
        return;
    IniFile file(appSettingsPath());
    for (const Key *key : all()) {
        // Keys of the user file and keys read on each call are left out; those are read when asked
        // for.
        if (key->file == File::App && key->read == Read::Load)
            c.values.insert(cacheKey(*key), read(file, *key));
    }
    // Set last: the release pairs with the acquire in cached(), so a thread that sees the flag
    // also sees the filled values.
    c.loaded.store(true, std::memory_order_release);
}

void CMainIni::saveData()
{
    IniFile file(appSettingsPath());
    QMutexLocker lock(&cache().mutex);
    // The mutex is already held, so this takes cachedLocked; cached() would lock it again and
    // hang. A key with no cached value is written with its default.
    for (const Key *key : savedAtExit())
        write(file, *key, cachedLocked(*key));
}

QString CMainIni::appSettingsPath()
{
    return AppPaths::inDataRoot(QStringLiteral("config.ini"));
}

QString CMainIni::userFolder()
{
    LoginConfig login;
    getLoginConfig(login);
    return userFolder(login.userName);
}

QString CMainIni::userFolder(const QString &userName)
{
    return UserFolders::forUser(UserFolders::LocalAccount, userName);
}

QString CMainIni::userSettingsPath()
{
    return userFolder() + QStringLiteral("/config.ini");
}

QString CMainIni::userSettingsPath(const QString &userName)
{
    return userFolder(userName) + QStringLiteral("/config.ini");
}

bool CMainIni::value(const BoolKey &key)
{
    return get(key).toBool();
}
int CMainIni::value(const IntKey &key)
{
    return get(key).toInt();
}
QString CMainIni::value(const TextKey &key)
{
    return get(key).toString();
}
void CMainIni::setValue(const BoolKey &key, bool v)
{
    put(key, QVariant(v));
}
void CMainIni::setValue(const IntKey &key, int v)
{
    put(key, QVariant(v));
}
void CMainIni::setValue(const TextKey &key, const QString &v)
{
    put(key, QVariant(v));
}

QString CMainIni::getFont()
{
    const QString family = redecodedFamily(value(Font));
    // Puts the corrected name in the cache only; the file is not written here.
    store(Font, family);
    return family;
}

QSize CMainIni::getWindowSize()
{
    return QSize(value(Width), value(Height));
}

void CMainIni::setWindowSize(const QSize &size)
{
    setValue(Width, size.width());
    setValue(Height, size.height());
}

QSize CMainIni::getMinimizeSize()
{
    return QSize(value(MinimizeWidth), value(MinimizeHeight));
}

void CMainIni::setMinimizeSize(const QSize &size)
{
    setValue(MinimizeWidth, size.width());
    setValue(MinimizeHeight, size.height());
}

void CMainIni::getLoginConfig(LoginConfig &config)
{
    config = LoginConfig(value(LoginUserName), value(LoginPassword), value(LoginType));
}

void CMainIni::setLoginConfig(const QString &userName, const QString &password, int type)
{
    // One IniFile serves all three login values, and the cache follows once they have been
    // written.
    IniFile file(appSettingsPath());
    write(file, LoginUserName, userName);
    write(file, LoginPassword, password);
    write(file, LoginType, type);
    store(LoginUserName, userName);
    store(LoginPassword, password);
    store(LoginType, type);
}

QString CMainIni::getIncConfigPath()
{
    const QString path = userFolder() + QStringLiteral("/incConfig");
    QDir().mkpath(path);
    return path;
}

QString CMainIni::userFolderSetting(const TextKey &key, const char *folderName)
{
    QString path;
    {
        // Reads the file directly and leaves the cache alone, so a path cached for another user
        // cannot be returned.
        IniFile file(userSettingsPath());
        path = read(file, key);
    }
    if (path.isEmpty())
        path = userFolder() + QString::fromLatin1(folderName);
    QDir().mkpath(path);
    return path;
}

void CMainIni::resetForTest()
{
    QMutexLocker lock(&cache().mutex);
    cache().values.clear();
    // Makes the next cached read load the file again.
    cache().loaded.store(false);
}

// The test programs' start of each test calls this where the program has the
// settings (the declaration is theirs, so that programs without them link).
void ForgetMainIni()
{
    CMainIni::resetForTest();
}
