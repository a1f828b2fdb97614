/*
 * Builds the fixed list of right names with their translated texts and looks up the text for a
 * name. The two lists run in parallel, so an index found in one is used in the other.
 */
#include "UserAuthorityList.h"

#include <QCoreApplication>

UserAuthorityList UserAuthorityList::build()
{
    // The order of the names is fixed by hand, 100 in all: 14 here, 32 Monitor, 8 more, 32 Replay
    // and 14 at the end.
    QStringList names{
        QStringLiteral("Account"),        QStringLiteral("AlarmConfig"),    QStringLiteral("AlarmIO"),
        QStringLiteral("AutoMaintain"),   QStringLiteral("Backup"),         QStringLiteral("ChannelTitle"),
        QStringLiteral("CommConfig"),     QStringLiteral("CtrlPanel"),      QStringLiteral("DefaultConfig"),
        QStringLiteral("DelLog"),         QStringLiteral("EncodeConfig"),   QStringLiteral("GeneralConfig"),
        QStringLiteral("ModifyLanguage"), QStringLiteral("ModifyVideoMode")};
    // The number is padded to two digits, so 1 gives Monitor_01. Lookups compare the whole name,
    // and an unpadded one would not match.
    for (int i = 1; i <= 32; ++i)
        names.append(QStringLiteral("Monitor_%1").arg(i, 2, 10, QLatin1Char('0')));
    names << QStringLiteral("NetConfig") << QStringLiteral("OutputConfig") << QStringLiteral("PTZControl")
          << QStringLiteral("PtzConfig") << QStringLiteral("QueryLog") << QStringLiteral("TourConfig")
          << QStringLiteral("Record") << QStringLiteral("RecordConfig");
    // Replay_16 stands after Replay_20 in the device's own order.
    for (int i : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 17, 18, 19, 20, 16})
        names.append(QStringLiteral("Replay_%1").arg(i, 2, 10, QLatin1Char('0')));
    for (int i = 21; i <= 32; ++i)
        names.append(QStringLiteral("Replay_%1").arg(i, 2, 10, QLatin1Char('0')));
    names << QStringLiteral("ShutDown") << QStringLiteral("StorageManager") << QStringLiteral("SysInfo")
          << QStringLiteral("SysUpgrade") << QStringLiteral("Talk_01") << QStringLiteral("VideoConfig")
          << QStringLiteral("IPCCamera") << QStringLiteral("DigitalManager") << QStringLiteral("ColorConfig")
          << QStringLiteral("TVadjustConfig") << QStringLiteral("AlarmOutConfig") << QStringLiteral("Monitor")
          << QStringLiteral("Replay") << QStringLiteral("ImExport");
    UserAuthorityList list;
    list.names = names;
    // Translated once, at the time of the call; a list built earlier keeps its texts if the
    // language changes afterwards.
    for (const QString &n : names)
        list.display.append(QCoreApplication::translate("CUserManagerConfig", n.toUtf8().constData()));
    return list;
}

QString UserAuthorityList::displayOf(const QString &name) const
{
    const int i = int(names.indexOf(name));
    // A name that is not in the list, or has no text beside it, is returned unchanged, so a right
    // unknown here still gets a readable row.
    return i >= 0 && i < display.size() ? display[i] : name;
}
