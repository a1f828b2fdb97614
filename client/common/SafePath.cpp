/*
 * Turns names into single path components and joins them to a root. child() replaces unsafe
 * characters, so "a/b" and "a:b" both end as "a_b"; distinctChild() escapes them instead, which
 * keeps different names apart.
 */
#include "SafePath.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace SafePath {

namespace {

bool unsafe(QChar c)
{
    return c == '/' || c == '\\' || c == ':' || c.unicode() < 0x20 || c.unicode() == 0x7f;
}

constexpr QChar kEscape = u'%';

QString trimmedRoot(const QString &root)
{
    QString r = root;
    // Stops at one character so that the root "/" does not become empty.
    while (r.size() > 1 && r.endsWith('/'))
        r.chop(1);
    return r;
}

} // namespace

QString component(const QString &name)
{
    QString out;
    out.reserve(name.size());
    for (const QChar c : name)
        out += unsafe(c) ? QChar(u'_') : c;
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
    // The added slash keeps "/data/map2" from counting as inside "/data/map"; a root of "/"
    // already ends with one.
    return p == r || p.startsWith(r.endsWith('/') ? r : r + '/');
}

QString distinctComponent(const QString &name)
{
    const bool plain = !name.isEmpty() && name != "." && name != ".." &&
                       std::none_of(name.begin(), name.end(), [](QChar c) { return unsafe(c) || c == kEscape; });
    if (plain)
        return name;
    // The leading '%' marks an escaped name: "a/b" becomes "%a%2Fb", "" becomes "%" and ".."
    // becomes "%..".
    QString out(kEscape);
    for (const QChar c : name) {
        if (!unsafe(c) && c != kEscape) {
            out += c;
            continue;
        }
        // Every character escaped here is ASCII: two hex digits hold it.
        out += kEscape + QString::number(c.unicode(), 16).rightJustified(2, u'0').toUpper();
    }
    return out;
}

QString child(const QString &root, const QString &name)
{
    return trimmedRoot(root) + "/" + component(name);
}

QString distinctChild(const QString &root, const QString &name)
{
    return trimmedRoot(root) + "/" + distinctComponent(name);
}

} // namespace SafePath
