/*
 * Keeps the desktop entry that starts the program at login. setEnabled writes an Exec line built
 * by execLine, and isEnabled builds the same line again and looks for it in the file. A change to
 * the escaping therefore makes entries written earlier read as disabled.
 */
#include "AutostartEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

QString AutostartEntry::filePath(const QString &name)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart/") +
           name + QStringLiteral(".desktop");
}

QString AutostartEntry::execLine(const QString &program)
{
    // Inside the quotes ", `, $ and \ take a backslash; the value's own
    // escaping then doubles every backslash, and % is a field code.
    QString quoted;
    for (const QChar c : program) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    // Must follow the loop, so that the backslashes it added are doubled too: a$b becomes a\$b and
    // then a\\$b, and a single backslash ends up as four.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

bool AutostartEntry::isEnabled(const QString &name, const QString &program)
{
    QFile file(filePath(name));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    const QString expected = QStringLiteral("Exec=") + execLine(program);
    while (!file.atEnd()) {
        // The whole line has to match, so an entry for another path or with extra arguments counts
        // as not enabled.
        if (QString::fromUtf8(file.readLine()).trimmed() == expected)
            return true;
    }
    return false;
}

bool AutostartEntry::setEnabled(const QString &name, const QString &program, bool enabled)
{
    const QString path = filePath(name);
    // A file that is already gone counts as success.
    if (!enabled)
        return !QFile::exists(path) || QFile::remove(path);
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The text goes to a temporary file that replaces the entry only on commit, which also reports
    // a failed write.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    const QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=") + name + QStringLiteral("\nExec=") +
                         execLine(program) + QStringLiteral("\nTerminal=false\nX-GNOME-Autostart-enabled=true\n");
    file.write(text.toUtf8());
    return file.commit();
}
