/*
 * Reads and writes typed settings in an INI file, each described by a Key with its path, type,
 * default and optional adjusting function. read() takes the stored value or else the default,
 * converts it to the key's type and then adjusts it, so callers get a usable value even from an
 * odd file; write() stores its argument unadjusted. The small functions at the top compute
 * defaults or bring numbers into range. The tables hold pointers to the keys, are built on first
 * use and stay constant afterwards.
 */
#include "SettingsKeys.h"

#include "AppPaths.h"
#include "IniFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QStringList>

namespace SettingsKeys {

// Scales a size in proportion to 22 over the caption height, dropping the fraction: value 30 with
// caption 44 gives 660 / 44 = 15, and 10 with 30 gives 220 / 30 = 7.
int scaleByCaption(int value, int caption)
{
    // Avoids a division by zero and a flipped sign; the size then stays as it is.
    if (caption <= 0)
        return value;
    // The product is formed in long long because value * 22 could overflow an int.
    return static_cast<int>(static_cast<long long>(value) * 22 / caption);
}

int scaleByCaption(int value)
{
    return scaleByCaption(value, CaptionHeight);
}

int searchDeviceTime(int value)
{
    // Out-of-range numbers are replaced, not clamped: 2 and 11 both become 6, while 3 and 10 are
    // kept.
    return (value < 3 || value > 10) ? 6 : value;
}

// Clamps to 1 through 7, unlike searchDeviceTime(): 0 becomes 1 and 9 becomes 7.
int fluencyLevel(int value)
{
    if (value <= 0)
        return 1;
    if (value >= 7)
        return 7;
    return value;
}

int maxAlarmInfoNum(int value)
{
    // Text that is no number converts to 0 in QVariant::toInt(), so it ends up as 30000 too.
    return value <= 0 ? 30000 : value;
}

QString existingFileOrEmpty(const QString &path)
{
    return QFile::exists(path) ? path : QString();
}

QString systemLocaleName()
{
    // Language and territory in the form "de_DE".
    return QLocale::system().name();
}

QString defaultRecordDiskFolder()
{
    return AppPaths::inDataRoot(QStringLiteral("record"));
}

QString translatedCloudName()
{
    return QCoreApplication::translate("CMainIni", "CloudID");
}

// Bool and Int keys share the number field, where any nonzero number means true. For text,
// computedText wins over the fixed text and runs at each call, so a default that depends on the
// system or the translator is current when asked for.
QVariant Key::defaultValue() const
{
    switch (type) {
    case Type::Bool:
        return QVariant(number != 0);
    case Type::Int:
        return QVariant(number);
    case Type::Text:
        return QVariant(computedText ? computedText() : QString::fromUtf8(text));
    }
    return QVariant();
}

const std::vector<AlarmTypeKeys> &alarmTypes()
{
    // Each row ties an alarm type to its two keys and a sound file name. Type 7 has no row, so the
    // type number must not be used as an index; go through alarmType().
    static const std::vector<AlarmTypeKeys> table = {
        {0, &VideoLoss, &SoundVL, "lost.wav"},        {1, &IOAlarm, &SoundIOAlarm, "outAlarm.wav"},
        {2, &MotionDetect, &SoundMD, "motion.wav"},   {3, &VAalarm, &SoundVA, "analyze.wav"},
        {4, &BlindDetect, &SoundBD, "cover.wav"},     {5, &DiskFull, &SoundDF, "diskfull.wav"},
        {6, &DiskError, &SoundDE, "diskerror.wav"},   {8, &HumanDetect, &SoundHumanDetect, "humanDetect.wav"},
        {9, &FaceDetect, &SoundFD, "facedetect.wav"},
    };
    return table;
}

// The pointer stays valid for the rest of the run because the table is static and never changes.
// Callers must check for null, which is the answer for 7 or any other type without a row.
const AlarmTypeKeys *alarmType(int type)
{
    for (const AlarmTypeKeys &row : alarmTypes()) {
        if (row.alarmType == type)
            return &row;
    }
    return nullptr;
}

const std::vector<const Key *> &all()
{
    // Nothing fills this list automatically: a new key has to be added by hand. The keys of every
    // row in alarmTypes() are in here and in savedAtExit().
    static const std::vector<const Key *> keys = {
        &ShowTheme,
        &Theme,
        &Font,
        &FontSize,
        &MainTabBarFunctionButtonSize,
        &MainTabBarFunctionButtonIconSize,
        &TorvinMainWidgetArcR,
        &BoxDialogTitleArcR,
        &BoxDialogTitleHeight,
        &BoxDialogTitleTextFontSize,
        &Width,
        &Height,
        &MinimizeWidth,
        &MinimizeHeight,
        &HasFrame,
        &WindowStatus,
        &ShowWizard,
        &WizardWaitTime,
        &LoginLicence,
        &MainLicence,
        &ShowBitRate,
        &ForbidChange,
        &AutoCapture,
        &AutoCaptureTime,
        &ShowTorvinHelp,
        &LoginUserName,
        &LoginPassword,
        &LoginType,
        &AutoLogin,
        &SavePassword,
        &Language,
        &AutoRealPlay,
        &OneWndTourTime,
        &SearchDeviceTime,
        &FluencyLevel,
        &PlaybackDownFormat,
        &AutoSyncSystemTime,
        &LogExportPath,
        &PlatePicturePath,
        &ShowAlarmTips,
        &LogsNumType,
        &AlarmRecord,
        &PreRecordTime,
        &SoundFileMD,
        &SoundFileVL,
        &SoundFileBD,
        &SoundFileIOAlarm,
        &SoundFileVAalarm,
        &AlarmID,
        &AlarmAddress,
        &AlarmSet,
        &VideoLoss,
        &SoundVL,
        &IOAlarm,
        &SoundIOAlarm,
        &MotionDetect,
        &SoundMD,
        &VAalarm,
        &SoundVA,
        &BlindDetect,
        &SoundBD,
        &DiskFull,
        &SoundDF,
        &DiskError,
        &SoundDE,
        &HumanDetect,
        &SoundHumanDetect,
        &FaceDetect,
        &SoundFD,
        &ModifyIpStart,
        &ModifyIpEnd,
        &CloudRegisterUrl,
        &CloudUrl,
        &CloudName,
        &DefaultVendor,
        &DefaultPort,
        &DefaultUser,
        &DefaultPwd,
        &DeviceAdminUser,
        &MaxAlarmInfoNum,
        &UserMaxAlarmInfoNum,
        &LogSavingDays,
        &MonitorAutoStream,
        &MonitorResumePreview,
        &AutoStartTour,
        &AutoModifyIp,
        &SelvaneDiskReserveSpace,
        &SelvaneFilePacketTime,
        &SelvaneOverWrite,
        &SelvaneAlarmRecordDelayTime,
        &SelvaneDiskNo,
        &RecordDiskFolders,
    };
    return keys;
}

// A subset of all(); the login keys, for example, are left out. A key missing here is not covered
// by code that walks this list.
const std::vector<const Key *> &savedAtExit()
{
    static const std::vector<const Key *> keys = {
        &ShowTheme,
        &Theme,
        &Width,
        &Height,
        &MinimizeHeight,
        &MinimizeWidth,
        &HasFrame,
        &WindowStatus,
        &Language,
        &ShowWizard,
        &WizardWaitTime,
        &ShowBitRate,
        &ForbidChange,
        &AutoCapture,
        &AutoCaptureTime,
        &MotionDetect,
        &SoundMD,
        &VideoLoss,
        &SoundVL,
        &BlindDetect,
        &SoundBD,
        &IOAlarm,
        &SoundIOAlarm,
        &VAalarm,
        &SoundVA,
        &DiskFull,
        &FaceDetect,
        &SoundDF,
        &SoundFD,
        &SoundDE,
        &DiskError,
        &HumanDetect,
        &SoundHumanDetect,
        &SoundFileMD,
        &SoundFileVL,
        &SoundFileBD,
        &SoundFileIOAlarm,
        &SoundFileVAalarm,
        &AlarmRecord,
        &PreRecordTime,
    };
    return keys;
}

QVariant read(const IniFile &file, const Key &key)
{
    const QVariant stored = file.value(QString::fromLatin1(key.path));
    // Only a missing key falls back to the default; a stored empty value counts as present. The
    // default passes through the same conversion and adjustment as a stored value.
    const QVariant v = stored.isValid() ? stored : key.defaultValue();
    switch (key.type) {
    case Type::Bool:
        // INI values come back as strings, for which toBool() gives false on "0", "false" and
        // empty text, and true otherwise.
        return QVariant(v.toBool());
    case Type::Int: {
        const int n = v.toInt();
        return QVariant(key.adjustNumber ? key.adjustNumber(n) : n);
    }
    case Type::Text: {
        // An unquoted value with commas comes back from QSettings as a list.
        const QString t = v.userType() == QMetaType::QStringList ? v.toStringList().join(',') : v.toString();
        return QVariant(key.adjustText ? key.adjustText(t) : t);
    }
    }
    return v;
}

bool read(const IniFile &file, const BoolKey &key)
{
    // The cast picks the overload for the base Key; without it this function would call itself
    // forever. The next two overloads need it for the same reason.
    return read(file, static_cast<const Key &>(key)).toBool();
}
int read(const IniFile &file, const IntKey &key)
{
    return read(file, static_cast<const Key &>(key)).toInt();
}
QString read(const IniFile &file, const TextKey &key)
{
    return read(file, static_cast<const Key &>(key)).toString();
}

void write(IniFile &file, const Key &key, const QVariant &value)
{
    // Nothing is adjusted on the way in, so an out-of-range number is stored as given and
    // corrected only when read() applies the key's function.
    file.setValue(QString::fromLatin1(key.path), value);
}

} // namespace SettingsKeys
