#pragma once

#include "DefaultUser.h"

#include <QString>
#include <QVariant>

#include <vector>

class IniFile;

// Every settings key of Torvin, declared once with its type, default, file
// and read mode. Each key has one canonical spelling (the one written);
// reads find other spellings of the same key because keys compare without
// regard to case ("Gui/showtheme" is GUI/showtheme, "Local/Language" is
// Local/language). Every read goes through read() below.
namespace SettingsKeys {

enum class Type
{
    Bool,
    Int,
    Text
};

// Which of the two settings files holds the key.
enum class File
{
    App,  // data root + "/config.ini"
    User, // data root + "/data/users/<user>/config.ini"
};

// How the store reads the key.
enum class Read
{
    Load,    // once, by the lazy load, into the cache
    PerCall, // from its file by every call of its getter
    Never,   // only the setter fills the cache
};

struct Key
{
    const char *path; // canonical "group/key"
    Type type;
    File file;
    Read read;
    int number;                             // default of a bool or int key
    const char *text;                       // default of a text key
    QString (*computedText)();              // default that depends on the system, or null
    int (*adjustNumber)(int);               // applied to every value read, or null
    QString (*adjustText)(const QString &); // applied to every value read, or null

    QVariant defaultValue() const;
};

struct BoolKey : Key
{
    using Value = bool;
    constexpr BoolKey(const char *p, bool def, File f = File::App, Read r = Read::Load)
        : Key{p, Type::Bool, f, r, def ? 1 : 0, nullptr, nullptr, nullptr, nullptr}
    {
    }
};

struct IntKey : Key
{
    using Value = int;
    constexpr IntKey(const char *p, int def, File f = File::App, Read r = Read::Load, int (*adjust)(int) = nullptr)
        : Key{p, Type::Int, f, r, def, nullptr, nullptr, adjust, nullptr}
    {
    }
};

struct TextKey : Key
{
    using Value = QString;
    constexpr TextKey(const char *p, const char *def, File f = File::App, Read r = Read::Load,
                      QString (*computed)() = nullptr, QString (*adjust)(const QString &) = nullptr)
        : Key{p, Type::Text, f, r, 0, def, computed, nullptr, adjust}
    {
    }
};

// Adjustments named by the key table.
int scaleByCaption(int value); // value * 22 / caption height
int scaleByCaption(int value, int caption);
int searchDeviceTime(int value); // outside 3..10 becomes 6
int fluencyLevel(int value);     // bounded to 1..7
int maxAlarmInfoNum(int value);  // 0 or below becomes 30000
QString existingFileOrEmpty(const QString &path);
QString systemLocaleName();
QString translatedCloudName();
QString defaultRecordDiskFolder(); // data root + "/record"

// Caption height of a window title bar in pixels; scales the font sizes.
constexpr int CaptionHeight = 22;

// clang-format off
// Group GUI
inline constexpr BoolKey ShowTheme{"GUI/showtheme", true};
inline constexpr TextKey Theme{"GUI/theme", "default"};
inline constexpr TextKey Font{"GUI/Font", "Microsoft YaHei"};
inline constexpr IntKey FontSize{"GUI/FontSize", 10, File::App, Read::Load, &scaleByCaption};
inline constexpr IntKey MainTabBarFunctionButtonSize{"GUI/MainTabBarFunctionButtonSize", 100};
inline constexpr IntKey MainTabBarFunctionButtonIconSize{"GUI/MainTabBarFunctionButtonIconSize", 40};
inline constexpr IntKey TorvinMainWidgetArcR{"GUI/TorvinMainWidgetArcR", 10};
inline constexpr IntKey BoxDialogTitleArcR{"GUI/BoxDialogTitleArcR", 10};
inline constexpr IntKey BoxDialogTitleHeight{"GUI/BoxDialogTitleHeight", 35};
inline constexpr IntKey BoxDialogTitleTextFontSize{"GUI/BoxDialogTitleTextFontSize", 11, File::App, Read::Load, &scaleByCaption};
inline constexpr IntKey Width{"GUI/width", 1080};
inline constexpr IntKey Height{"GUI/height", 720};
inline constexpr IntKey MinimizeWidth{"GUI/minimizewidth", 1080};
inline constexpr IntKey MinimizeHeight{"GUI/minimizeheight", 720};
inline constexpr BoolKey HasFrame{"GUI/hasframe", false};
inline constexpr IntKey WindowStatus{"GUI/windowstatus", 0};
inline constexpr BoolKey ShowWizard{"GUI/showwizard", true};
inline constexpr IntKey WizardWaitTime{"GUI/wizardwaittime", 10};
inline constexpr TextKey LoginLicence{"GUI/loginlicence", ""};
inline constexpr TextKey MainLicence{"GUI/mainlicence", ""};
inline constexpr BoolKey ShowBitRate{"GUI/ShowBitRate", false};
inline constexpr BoolKey ForbidChange{"GUI/ForbidChange", false};
inline constexpr BoolKey AutoCapture{"GUI/AutoCapture", false};
inline constexpr IntKey AutoCaptureTime{"GUI/AutoCaptureTime", 60};
inline constexpr BoolKey ShowTorvinHelp{"GUI/ShowTorvinHelp", true};

// Group Login: the remembered login. The password is the string cipher's
// text or empty, never the password itself.
inline constexpr TextKey LoginUserName{"Login/username", ::DefaultUser::kName};
inline constexpr TextKey LoginPassword{"Login/password", ""};
inline constexpr IntKey LoginType{"Login/type", 0};
inline constexpr BoolKey AutoLogin{"Login/autologin", false};
inline constexpr BoolKey SavePassword{"Login/savepassword", false};

// Group Local
inline constexpr TextKey Language{"Local/language", "", File::App, Read::Load, &systemLocaleName};
inline constexpr BoolKey AutoRealPlay{"Local/autoRealPlay", false};
inline constexpr IntKey OneWndTourTime{"Local/OneWndTourTime", 5};
inline constexpr IntKey SearchDeviceTime{"Local/SearchDeviceTime", 6, File::App, Read::Load, &searchDeviceTime};
inline constexpr IntKey FluencyLevel{"Local/FluencyLevel", 4, File::App, Read::PerCall, &fluencyLevel};
inline constexpr IntKey PlaybackDownFormat{"Local/PlaybackDownFormat", 0, File::App, Read::PerCall};
inline constexpr BoolKey AutoSyncSystemTime{"Local/AutoSyncSystemTime", true, File::App, Read::PerCall};
inline constexpr TextKey LogExportPath{"Local/LogExportPath", "", File::User, Read::PerCall};
inline constexpr TextKey PlatePicturePath{"Local/PlatePicturePath", "", File::User, Read::PerCall};

// Group AlarmGlobal, general keys
inline constexpr BoolKey ShowAlarmTips{"AlarmGlobal/showAlarmTips", true};
inline constexpr IntKey LogsNumType{"AlarmGlobal/LogsNumType", 0};
inline constexpr BoolKey AlarmRecord{"AlarmGlobal/AlarmRecord", false};
inline constexpr IntKey PreRecordTime{"AlarmGlobal/PreRecordTime", 0};
inline constexpr TextKey SoundFileMD{"AlarmGlobal/SoundFileMD", "", File::App, Read::Load, nullptr, &existingFileOrEmpty};
inline constexpr TextKey SoundFileVL{"AlarmGlobal/SoundFileVL", "", File::App, Read::Load, nullptr, &existingFileOrEmpty};
inline constexpr TextKey SoundFileBD{"AlarmGlobal/SoundFileBD", "", File::App, Read::Load, nullptr, &existingFileOrEmpty};
inline constexpr TextKey SoundFileIOAlarm{"AlarmGlobal/SoundFileIOAlarm", "", File::App, Read::Load, nullptr, &existingFileOrEmpty};
inline constexpr TextKey SoundFileVAalarm{"AlarmGlobal/SoundFileVAalarm", "", File::App, Read::Load, nullptr, &existingFileOrEmpty};
inline constexpr TextKey AlarmID{"AlarmGlobal/AlarmID", "", File::App, Read::Never};
inline constexpr TextKey AlarmAddress{"AlarmGlobal/AlarmAddress", "", File::App, Read::Never};
inline constexpr TextKey AlarmSet{"AlarmGlobal/AlarmSet", "", File::App, Read::PerCall};

// Group AlarmGlobal, take-up and sound switch of each alarm type
inline constexpr BoolKey VideoLoss{"AlarmGlobal/VideoLoss", false};
inline constexpr BoolKey SoundVL{"AlarmGlobal/SoundVL", false};
inline constexpr BoolKey IOAlarm{"AlarmGlobal/IOAlarm", false};
inline constexpr BoolKey SoundIOAlarm{"AlarmGlobal/SoundIOAlarm", false};
inline constexpr BoolKey MotionDetect{"AlarmGlobal/MotionDetect", false};
inline constexpr BoolKey SoundMD{"AlarmGlobal/SoundMD", false};
inline constexpr BoolKey VAalarm{"AlarmGlobal/VAalarm", false};
inline constexpr BoolKey SoundVA{"AlarmGlobal/SoundVA", false};
inline constexpr BoolKey BlindDetect{"AlarmGlobal/BlindDetect", false};
inline constexpr BoolKey SoundBD{"AlarmGlobal/SoundBD", false};
inline constexpr BoolKey DiskFull{"AlarmGlobal/DiskFull", false};
inline constexpr BoolKey SoundDF{"AlarmGlobal/SoundDF", false};
inline constexpr BoolKey DiskError{"AlarmGlobal/DiskError", false};
inline constexpr BoolKey SoundDE{"AlarmGlobal/SoundDE", false};
inline constexpr BoolKey HumanDetect{"AlarmGlobal/HumanDetect", false};
inline constexpr BoolKey SoundHumanDetect{"AlarmGlobal/SoundHumanDetect", false};
inline constexpr BoolKey FaceDetect{"AlarmGlobal/FaceDetect", false};
inline constexpr BoolKey SoundFD{"AlarmGlobal/SoundFD", false};

// Group ModifyIp
inline constexpr IntKey ModifyIpStart{"ModifyIp/StartIp", 101};
inline constexpr IntKey ModifyIpEnd{"ModifyIp/EndIp", 255};

// Group Cloud. The defaults stay on this machine; an installation names its
// cloud service here.
inline constexpr TextKey CloudRegisterUrl{"Cloud/RegisterUrl", "http://127.0.0.1/login.do?method=register"};
inline constexpr TextKey CloudUrl{"Cloud/Url", "127.0.0.1"};

// Group DefaultDeviceInfo
inline constexpr TextKey CloudName{"DefaultDeviceInfo/CloudName", "CloudID", File::App, Read::Load, &translatedCloudName};
inline constexpr TextKey DefaultVendor{"DefaultDeviceInfo/Vendor", "Korvel"};
inline constexpr TextKey DefaultPort{"DefaultDeviceInfo/DefaultPort", "34567"};
inline constexpr TextKey DefaultUser{"DefaultDeviceInfo/DefaultUser", ::DefaultUser::kName};
inline constexpr TextKey DefaultPwd{"DefaultDeviceInfo/DefaultPwd", ""};
// The device's administrator account: changing its password leads on to the
// device's security questions.
inline constexpr TextKey DeviceAdminUser{"DefaultDeviceInfo/DeviceAdminUser", ::DefaultUser::kName};

// Group System. MaxAlarmInfoNum is loaded from the application file and read
// per call from the user file; both land in one cached value.
inline constexpr IntKey MaxAlarmInfoNum{"System/MaxAlarmInfoNum", 30000, File::App, Read::Load, &maxAlarmInfoNum};
inline constexpr IntKey UserMaxAlarmInfoNum{"System/MaxAlarmInfoNum", 30000, File::User, Read::PerCall, &maxAlarmInfoNum};
inline constexpr IntKey LogSavingDays{"System/LogSavingdays", 30, File::User, Read::PerCall};

// Group Monitor (per-user file)
inline constexpr BoolKey MonitorAutoStream{"Monitor/AutoStream", false, File::User, Read::PerCall};
// Start-up: reopen the live views of the last run, start the tour, let the
// library correct device addresses on its own.
inline constexpr BoolKey MonitorResumePreview{"Monitor/ResumePreview", false, File::User, Read::PerCall};
inline constexpr BoolKey AutoStartTour{"Gui/AutoStartTour", false, File::App, Read::PerCall};
inline constexpr BoolKey AutoModifyIp{"System/automodifyip", false, File::User, Read::PerCall};

// Group Selvane (user file): the recording plan, also read by the library.
inline constexpr IntKey SelvaneDiskReserveSpace{"Selvane/DiskReserveSpace", 5, File::User, Read::PerCall};
inline constexpr IntKey SelvaneFilePacketTime{"Selvane/FilePacketTime", 60, File::User, Read::PerCall};
inline constexpr BoolKey SelvaneOverWrite{"Selvane/OverWrite", true, File::User, Read::PerCall};
inline constexpr IntKey SelvaneAlarmRecordDelayTime{"Selvane/AlarmRecordDelayTime", 10, File::User, Read::PerCall};
inline constexpr TextKey SelvaneDiskNo{"Selvane/DiskNo", "", File::User, Read::PerCall};
// Folders offered as recording drives beside the mounted volumes, joined with ",".
inline constexpr TextKey RecordDiskFolders{"Local/RecordDiskFolders", "", File::App, Read::PerCall, &defaultRecordDiskFolder};
// clang-format on

// Alarm types with their take-up switch, sound switch and sound file.
struct AlarmTypeKeys
{
    int alarmType;
    const BoolKey *takeUp;
    const BoolKey *sound;
    const char *soundFile;
};
const std::vector<AlarmTypeKeys> &alarmTypes();
// The row of an alarm type, or null for a type without switches.
const AlarmTypeKeys *alarmType(int type);

// Every key above, in declaration order.
const std::vector<const Key *> &all();
// The keys written back at program exit, in the order they are written.
const std::vector<const Key *> &savedAtExit();

// Reads a key from an open file: the default when it is missing, converted
// to the key's type by Qt's rules (a text that is not a number is 0; "",
// "0" and "false" are false), then adjusted. A text key that the file holds
// as a list (an unquoted value with commas) comes back joined by ",".
QVariant read(const IniFile &file, const Key &key);
bool read(const IniFile &file, const BoolKey &key);
int read(const IniFile &file, const IntKey &key);
QString read(const IniFile &file, const TextKey &key);

void write(IniFile &file, const Key &key, const QVariant &value);

} // namespace SettingsKeys
