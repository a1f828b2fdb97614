#include "SafePath.h"

#include <QDir>
#include <QFileInfo>

namespace SafePath {

QString component(const QString &name)
{
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        if (c == '/' || c == '\\' || c == ':' || c.unicode() < 0x20 || c.unicode() == 0x7f)
            out += '_';
        else
            out += c;
    }
    if (out.isEmpty() || out == ".")
        return "_";
    if (out == "..")
        return "__";
    return out;
}

bool isInside(const QString &root, const QString &path)
{
    const QString r = QDir::cleanPath(QFileInfo(root).absoluteFilePath());
    const QString p = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    return p == r || p.startsWith(r.endsWith('/') ? r : r + '/');
}

QString child(const QString &root, const QString &name)
{
    QString r = root;
    while (r.size() > 1 && r.endsWith('/'))
        r.chop(1);
    return r + "/" + component(name);
}

} // namespace SafePath
