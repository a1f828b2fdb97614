/*
 * Shared helpers for the widget tests: a temporary application folder announced through an
 * environment variable, a builder for skin files, and a recorder of Qt's messages. The folder and
 * the recorder change state of the whole process in their constructors and put it back in their
 * destructors, so objects of one kind must not overlap carelessly.
 */
#include "WidgetTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

TempAppDir::TempAppDir()
    : m_oldAppDir(qgetenv("TORVIN_APP_DIR")), m_hadAppDir(qEnvironmentVariableIsSet("TORVIN_APP_DIR"))
{
    qputenv("TORVIN_APP_DIR", m_dir.path().toLocal8Bit());
}

TempAppDir::~TempAppDir()
{
    // An unset variable and an empty one both read as an empty array, so the flag decides between
    // restoring and removing.
    if (m_hadAppDir)
        qputenv("TORVIN_APP_DIR", m_oldAppDir);
    else
        qunsetenv("TORVIN_APP_DIR");
}

void TempAppDir::writeFile(const QString &relative, const QByteArray &data)
{
    const QString file = m_dir.path() + "/" + relative;
    // Opening a file for writing does not create its parent folders.
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    if (f.open(QIODevice::WriteOnly))
        f.write(data);
}

void TempAppDir::writeSkinXml(const QString &theme, const QByteArray &xml)
{
    writeFile("skin/" + theme + "/skin.xml", xml);
}

QByteArray skinXml(const QList<QPair<QString, QString>> &entries)
{
    QByteArray out("<?xml version=\"1.0\"?>\n<Skin>\n  <Color>\n");
    for (const auto &e : entries)
        out += "    <Item name=\"" + e.first.toLatin1() + "\" value=\"" + e.second.toLatin1() + "\"/>\n";
    out += "  </Color>\n</Skin>\n";
    return out;
}

namespace {
QMutex g_lock;
QStringList g_messages;
QtMessageHandler g_previous = nullptr;

void collect(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    {
        // Messages may come from several threads. The inner scope releases the lock before the
        // earlier handler runs.
        QMutexLocker lock(&g_lock);
        g_messages << message;
    }
    if (g_previous)
        g_previous(type, context, message);
}
} // namespace

MessageCatcher::MessageCatcher()
{
    QMutexLocker lock(&g_lock);
    // The list is shared by the process, so a new catcher starts empty by dropping what an earlier
    // one collected.
    g_messages.clear();
    g_previous = qInstallMessageHandler(collect);
}

MessageCatcher::~MessageCatcher()
{
    qInstallMessageHandler(g_previous);
}

QStringList MessageCatcher::messages() const
{
    QMutexLocker lock(&g_lock);
    return g_messages;
}

bool MessageCatcher::contains(const QString &part) const
{
    for (const QString &m : messages())
        if (m.contains(part))
            return true;
    return false;
}
