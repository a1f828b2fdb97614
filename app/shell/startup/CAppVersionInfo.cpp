/*
 * Reads the version records from an INI file, asks at intervals whether an update is offered, and
 * hands an accepted download to a detached update program. The constructor fills the records
 * before it starts the thread, so run() finds them complete. checkUpdate() sets the offered record
 * and the flag that startUpdate() needs; startUpdate() clears that flag and ends the checking
 * loop. The update check and the program starter are replaceable functions shared by all objects
 * of the class.
 */
#include "CAppVersionInfo.h"

#include "../ShellLog.h"
#include "AppPaths.h"
#include "FixedText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStringConverter>
#include <QUrl>
#include <QtDebug>

#include <cstring>

namespace {

// Empty until setUpdateCheck() is called; checkUpdate() then reports no update instead of calling
// it.
CAppVersionInfo::UpdateCheck &updateCheck()
{
    static CAppVersionInfo::UpdateCheck check;
    return check;
}

CAppVersionInfo::Starter &starter()
{
    static CAppVersionInfo::Starter start = [](const QString &program, const QStringList &args) {
        return QProcess::startDetached(program, args);
    };
    return start;
}

// Counts the 100 ms passes of run(). It is shared by the whole process, not kept per object.
std::atomic<int> s_counter{0};

// "info/appname" holds GB2312 bytes; Qt's own codecs have no GB2312 without
// ICU, so an undecodable value is read as UTF-8.
QString decodeGb2312(const QByteArray &bytes)
{
    auto decoder = QStringDecoder("GB2312");
    if (decoder.isValid())
        return decoder.decode(bytes);
    return QString::fromUtf8(bytes);
}

// Finds one value as undecoded bytes, so that the caller can choose the codec. Group and key must
// match exactly, case included, and the first match wins. A line such as "appname = X" gives "X";
// quotes and escapes stay as they are. An unreadable file or a missing key gives an empty array.
QByteArray rawValue(const QString &path, const QByteArray &group, const QByteArray &key)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray current;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.startsWith('[') && line.endsWith(']')) {
            current = line.mid(1, line.size() - 2);
        } else if (current == group) {
            const int eq = line.indexOf('=');
            // A position of 0 would mean an empty key, and -1 a line without "=".
            if (eq > 0 && line.left(eq).trimmed() == key)
                return line.mid(eq + 1).trimmed();
        }
    }
    return {};
}

} // namespace

CAppVersionInfo *CAppVersionInfo::Instance()
{
    static CAppVersionInfo *instance = new CAppVersionInfo(AppPaths::inAppDir(QStringLiteral("version.txt")), true);
    return instance;
}

void CAppVersionInfo::setUpdateCheck(UpdateCheck check)
{
    updateCheck() = std::move(check);
}

void CAppVersionInfo::setStarter(Starter start)
{
    starter() = std::move(start);
}

CAppVersionInfo::CAppVersionInfo(const QString &versionFile, bool startThread)
{
    m_hasVersionFile = QFile::exists(versionFile);
    readFile(versionFile);
    m_updateAvailable = false;
    if (startThread) {
        // Set before start(), because run() leaves its loop as soon as it reads false.
        m_running = true;
        start(QThread::InheritPriority);
    }
}

CAppVersionInfo::~CAppVersionInfo()
{
    // run() looks at this flag between sleeps of 100 ms, so an idle loop ends within the 200 ms
    // waited for below.
    m_running = false;
    quit();
    wait(200);
}

// "V3.1.2.7.9" gives 3, 1, 2, 7, 9. Only a capital V is removed, a part that is not a number reads
// 0, and parts after the fifth are ignored. The numbers are cleared first, so a short text leaves
// no old values behind.
void CAppVersionInfo::parseVersionNumbers(const QString &text, int (&numbers)[5])
{
    for (int &n : numbers)
        n = 0;
    QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() < 5)
        return;
    if (parts[0].startsWith(QLatin1Char('V')))
        parts[0].remove(0, 1);
    for (int i = 0; i < 5; ++i)
        numbers[i] = static_cast<int>(parts[i].toUInt());
}

void CAppVersionInfo::readFile(const QString &path)
{
    QSettings ini(path, QSettings::IniFormat);
    auto text = [&ini](const char *key) { return ini.value(QLatin1String(key)).toString(); };
    // A missing or malformed date gives an invalid QDateTime, which users of the record have to
    // test for.
    auto date = [&ini](const char *key) {
        return QDateTime::fromString(ini.value(QLatin1String(key)).toString(), QStringLiteral("yyyyMMdd"));
    };
    m_main.version = text("info/version");
    parseVersionNumbers(m_main.version, m_main.versionNumbers);
    m_main.releaseDate = date("info/releasedate");
    m_main.email = text("info/email");
    m_main.homepage = text("info/homepage");
    m_main.whatsNew = text("info/whatsnew");
    m_main.updatable = ini.value(QStringLiteral("info/updatable"), false).toBool();
    m_main.techSupport = text("info/techSupport");
    m_selvane.version = text("SelvaneInfo/version");
    parseVersionNumbers(m_selvane.version, m_selvane.versionNumbers);
    m_selvane.releaseDate = date("SelvaneInfo/releasedate");
    m_selvane.email = text("SelvaneInfo/email");
    m_selvane.homepage = text("SelvaneInfo/homepage");
    m_selvane.whatsNew = text("SelvaneInfo/whatsnew");
    m_selvane.updatable = ini.value(QStringLiteral("SelvaneInfo/updatable"), false).toBool();
    m_selvane.appName = text("SelvaneInfo/appname");
    // Read past QSettings, which would already have decoded the bytes.
    m_main.appName = decodeGb2312(rawValue(path, "info", "appname"));
    // The name is shown in questions and labels ("Do you want to close ..."):
    // an installation without it still names the program.
    if (m_main.appName.isEmpty())
        m_main.appName = QStringLiteral("Torvin");
}

void CAppVersionInfo::run()
{
    while (m_running) {
        // fetch_add returns the value before the addition, so the check runs on the pass that
        // reads 6000: 6000 sleeps of 100 ms, about ten minutes. The first check therefore comes
        // ten minutes after the start, not at once.
        if (s_counter.fetch_add(1) == 6000) {
            // The check comes first in the condition, so the offered record is refreshed even for
            // an installation that is not updatable; only the signal is held back. It is emitted
            // on this thread.
            if (checkUpdate() && m_main.updatable)
                emit appUpdated(true);
            s_counter = 0;
        }
        msleep(100);
    }
}

bool CAppVersionInfo::checkUpdate()
{
    Halvo_UpdateInfo info;
    std::memset(&info, 0, sizeof info);
    const QByteArray sent = QStringLiteral("%1.%2.%3.%4")
                                .arg(m_main.versionNumbers[0] - 1)
                                .arg(20)
                                .arg(m_main.versionNumbers[2])
                                .arg(m_main.versionNumbers[3])
                                .toLocal8Bit();
    FixedText::write(info.Version, sizeof info.Version, sent);
    const auto &check = updateCheck();
    m_updateAvailable = check && check(&info) > 0;

    // If the check leaves Version untouched, this reads back the text that was sent, so the
    // offered record repeats the installed third and fourth numbers. The return value alone tells
    // whether there is an offer.
    const QStringList parts = FixedText::read(info.Version, sizeof info.Version).split(QLatin1Char('.'));
    m_offered = VersionRecord();
    m_offered.versionNumbers[0] = m_main.versionNumbers[0];
    m_offered.versionNumbers[1] = 20;
    // A shorter answer has no third or fourth number: they read 0.
    m_offered.versionNumbers[2] = parts.size() > 2 ? parts[2].toInt() : 0;
    m_offered.versionNumbers[3] = parts.size() > 3 ? parts[3].toInt() : 0;
    m_offered.downloadPath = FixedText::read(info.DownPath, sizeof info.DownPath);
    m_offered.whatsNew = FixedText::read(info.UpdateTip, sizeof info.UpdateTip);
    m_offered.version = QStringLiteral("V%1.%2.%3.%4")
                            .arg(m_offered.versionNumbers[0])
                            .arg(20)
                            .arg(m_offered.versionNumbers[2])
                            .arg(m_offered.versionNumbers[3]);
    return m_updateAvailable;
}

bool CAppVersionInfo::downloadAcceptable() const
{
    // The answer of the update service is not authenticated: only a plain
    // web address for an updatable installation goes to the update program,
    // never an option-like text or a local path.
    if (!m_main.updatable)
        return false;
    const QString path = m_offered.downloadPath;
    if (path.isEmpty() || path.startsWith(QLatin1Char('-')))
        return false;
    // Refuses control characters, line breaks and DEL among them, before the text is parsed as an
    // address.
    for (const QChar c : path) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    }
    // Strict mode reports malformed text as invalid instead of repairing it. A host is required,
    // and a user name or password in front of it is refused, since it can make an address look
    // like that of another host.
    const QUrl url(path, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty() && url.userInfo().isEmpty();
}

// Works once per offer: without an update found by checkUpdate() it returns false and does
// nothing. The result tells whether the update program was started, so a refused download also
// gives false.
bool CAppVersionInfo::startUpdate()
{
    if (!m_updateAvailable)
        return false;
    qCDebug(lcShell) << "start run update";
    const QString appFolder = AppPaths::appDir();
    // Downloads are written, so they go to the data root.
    const QString updates = AppPaths::inDataRoot(QStringLiteral("updates")) + QLatin1Char('/');
    bool started = false;
    if (downloadAcceptable()) {
        // mkdir() creates only the last level, so the data root must exist already. It also
        // returns false for a folder that is already there, so the result tells nothing here.
        QDir().mkdir(updates);
        started = starter()(appFolder + QStringLiteral("/Morrik"),
                            {m_offered.downloadPath, updates, QCoreApplication::applicationName(), appFolder});
    } else {
        qCWarning(lcShell) << "update refused: the offered download is not a web address";
    }
    // Done for a refused download too: the offer is used up, the thread leaves its loop, and
    // listeners are told that no update is pending.
    m_updateAvailable = false;
    m_running = false;
    emit appUpdated(false);
    return started;
}
