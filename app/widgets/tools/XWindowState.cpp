/*
 * Answers questions about X windows by running xprop or xwininfo and picking ids, names and
 * coordinates out of the printed text. Every query starts a new process and blocks the caller
 * until it ends, so two calls can see different states of the display. A failed run gives empty
 * text, which the callers turn into an empty list, 0 or a null point.
 */
#include "XWindowState.h"

#include <QProcess>
#include <QRegularExpression>

namespace {

QString xprop(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("xprop"), args);
    // waitForFinished is also false when the program cannot be started, so a missing xprop ends
    // here too.
    if (!p.waitForFinished(5000) || p.exitCode() != 0)
        return QString();
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

QList<WId> windowIds(const QString &text)
{
    static const QRegularExpression id(QStringLiteral("0x[0-9a-fA-F]+"));
    QList<WId> ids;
    for (auto m = id.globalMatch(text); m.hasNext();)
        ids << WId(m.next().captured(0).toULongLong(nullptr, 16));
    return ids;
}

WId firstId(const QString &text)
{
    // Only the part after '#' is searched: "window id # 0x1a00003" gives 0x1a00003, and text
    // without '#' gives 0.
    const QList<WId> ids = windowIds(text.section(QLatin1Char('#'), 1));
    return ids.isEmpty() ? 0 : ids.first();
}

} // namespace

bool XWindowState::windowManagerRunning()
{
    // xprop can exit with 0 for a property that is not set, so the text decides, not the exit
    // code.
    return xprop({QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
        .contains(QLatin1String("window id"));
}

QList<WId> XWindowState::stacking()
{
    const QString text = xprop({QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    return windowIds(text.section(QLatin1Char('#'), 1));
}

WId XWindowState::activeWindow()
{
    return firstId(xprop({QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")}));
}

WId XWindowState::transientFor(WId window)
{
    const QString text = xprop({QStringLiteral("-id"), QString::number(window), QStringLiteral("WM_TRANSIENT_FOR")});
    return text.contains(QLatin1String("window id")) ? firstId(text) : 0;
}

QPoint XWindowState::origin(WId window)
{
    QProcess p;
    p.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window)});
    if (!p.waitForFinished(5000) || p.exitCode() != 0)
        return QPoint();
    const QString text = QString::fromLocal8Bit(p.readAllStandardOutput());
    // The optional minus sign admits windows that start left of or above the screen.
    static const QRegularExpression x(QStringLiteral("Absolute upper-left X:\\s*(-?\\d+)"));
    static const QRegularExpression y(QStringLiteral("Absolute upper-left Y:\\s*(-?\\d+)"));
    const auto mx = x.match(text);
    const auto my = y.match(text);
    if (!mx.hasMatch() || !my.hasMatch())
        return QPoint();
    return QPoint(mx.captured(1).toInt(), my.captured(1).toInt());
}

QString XWindowState::describeStacking()
{
    QStringList parts;
    for (WId w : stacking()) {
        const QString name = xprop({QStringLiteral("-id"), QString::number(w), QStringLiteral("WM_NAME")});
        // Cuts at the first '=' only, so a title such as "a=b" stays whole, with xprop's quotes.
        parts << QStringLiteral("0x%1 (%2)").arg(w, 0, 16).arg(name.section(QLatin1Char('='), 1).trimmed());
    }
    return parts.join(QLatin1Char(' '));
}
