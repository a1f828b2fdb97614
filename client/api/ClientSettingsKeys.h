#pragma once

#include "DefaultUser.h"
#include "SettingKey.h"

#include <QLocale>
#include <QString>
#include <QStringList>

// Every settings key the library reads or writes, with its default. A folder
// has one settings file, "config.ini" (configFile); the data center's keys
// live in the settings base (the user folder, else the data root), the
// application keys in the data root's file.
namespace ClientSettings {

inline QString configFile(const QString &folder)
{
    return folder + QStringLiteral("/config.ini");
}

// Media folders; empty means the default below the settings base.
inline const SettingKey<QString> kCapturePath{"Path/CapturePath", QString()};
inline const SettingKey<QString> kDownloadPath{"Path/DownloadPath", QString()};
inline const SettingKey<QString> kAlarmRecordPath{"Path/AlarmRecordPath", QString()};
inline const SettingKey<QString> kRecordPath{"Path/RecordPath", QString()};

inline const SettingKey<int> kFluencyLevel{"Local/FluencyLevel", 4};

inline const SettingKey<bool> kRecordIsCover{"Record/IsCover", false};
inline const SettingKey<int> kRecordLeaveSpace{"Record/LeaveSpace", 0};
inline const SettingKey<int> kRecordPackageTime{"Record/PackageTime", 30};
inline const SettingKey<QStringList> kRecordDisks{"Record/Disks", QStringList()};

// Settings of the schedule program (user folder). DiskReserveSpace is in GB,
// like Record/LeaveSpace.
inline const SettingKey<int> kSelvaneDiskReserveSpace{"Selvane/DiskReserveSpace", 5};
inline const SettingKey<int> kSelvaneFilePacketTime{"Selvane/FilePacketTime", 60};
inline const SettingKey<bool> kSelvaneOverWrite{"Selvane/OverWrite", true};
inline const SettingKey<int> kSelvaneAlarmRecordDelayTime{"Selvane/AlarmRecordDelayTime", 10};
inline const SettingKey<QString> kSelvaneDiskNo{"Selvane/DiskNo", QString()};

// Application settings file (data root).
// Schedule changes announced between the two programs; 0 or missing: none unread.
inline const SettingKey<int> kSelvaneType{"Selvane/SelvaneType", 0};
inline const SettingKey<QString> kLanguage{"Local/language", QLocale::system().name()};
inline const SettingKey<bool> kAutoSyncSystemTime{"Local/AutoSyncSystemTime", true};
// Address of the maker's relay server; empty leaves the connector's own.
inline const SettingKey<QString> kRelayServer{"SeverSet/SeverIp", QString()};

// Built-in words of the installation, kept as settings with their defaults
// (data root). The database word is user name and password alike.
inline const SettingKey<QString> kDatabaseWord{"Security/DatabaseWord", QStringLiteral("halvo")};
// Default user name of a new device record and name of the first-run
// superuser account.
inline const SettingKey<QString> kSuperUserName{"Security/SuperUserName", QString::fromLatin1(DefaultUser::kName)};
// Password of the superuser account that a first run creates.
inline const SettingKey<QString> kSuperUserPassword{"Security/SuperUserPassword", QStringLiteral("admin")};

// Cloud services (data root). The registration of a cloud device carries one
// fixed private address text for every device; the update check asks the
// maker's update service, which a manual run points at a server of its own.
inline const SettingKey<QString> kCloudPlaceholderAddress{"Cloud/PlaceholderAddress", QStringLiteral("192.168.1.10")};
inline const SettingKey<QString> kUpdateServer{"Cloud/UpdateServer", QStringLiteral("127.0.0.1")};

// Alarm push service polled while the alarm link runs (data root); the
// address is the service's base and ends with '/'.
inline const SettingKey<QString> kAlarmPushId{"AlarmGlobal/AlarmID", QString()};
inline const SettingKey<QString> kAlarmPushAddress{"AlarmGlobal/AlarmAddress", QString()};
inline const SettingKey<QString> kAlarmPushSet{"AlarmGlobal/AlarmSet", QString()};
inline const SettingKey<QString> kAlarmWndNum{"AlarmGlobal/AlarmWndNum", QString()};

// Alarm-upload server (data root).
inline const SettingKey<QString> kUploadIp{"Upload/IP", QString()};
inline const SettingKey<QString> kUploadPort{"Upload/Port", QString()};

} // namespace ClientSettings
