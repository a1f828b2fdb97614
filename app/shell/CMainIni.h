/*
 * Gives callers typed access to stored settings through static functions alone, so no object is
 * passed around. The inline named accessors are thin: each picks a key constant and hands it to
 * value() or setValue(), where the key's type selects the bool, int or text overload. Two folder
 * getters take another route, through userFolderSetting(), which also receives a folder name. The
 * login travels as a group of three: it is filled into a LoginConfig when read and passed as
 * separate arguments when written.
 */
#pragma once

#include "SettingsKeys.h"

#include <QSize>
#include <QString>

// The remembered login. The password is the string cipher's text of the
// password, or empty; the store keeps it as it is given and never logs it.
struct LoginConfig
{
    // fromLatin1() turns each byte into one character, so the constant has to stay within Latin-1;
    // UTF-8 text beyond ASCII would come out as wrong characters.
    QString userName = QString::fromLatin1(DefaultUser::kName);
    QString password;
    // The same number as the accountType constructor argument and the type argument of
    // setLoginConfig(); a default-constructed config has 0.
    int type = 0;

    // Has to be spelled out because the constructor below suppresses the implicit one. Without it
    // a caller could not write "LoginConfig c;" and then pass c to getLoginConfig().
    LoginConfig() = default;
    // These initializers replace the member defaults, so an empty user stays empty here and does
    // not become DefaultUser::kName. The first two parameters are both QString: swapping them
    // still compiles.
    LoginConfig(const QString &user, const QString &pwd, int accountType)
        : userName(user), password(pwd), type(accountType)
    {
    }
};

// Torvin's settings store: the application settings file (config.ini in the
// data root) and the logged-in user's config.ini, behind class-wide cached
// values. Load-time keys are read once, on the first cached read; per-call
// keys are read from their file on every call; every setter writes its key
// at once; saveData() writes the exit keys back in one pass.
//
// Any thread may read; setters, the save and the per-call getters are meant
// for the GUI thread. The cache is guarded, so a read on the library's event
// thread never sees a half-written value.
class CMainIni
{
public:
    // The members are static, so an instance would hold nothing; deleting the constructor turns an
    // attempt to create one into a compile error.
    CMainIni() = delete;

    static void loadData();
    static void saveData();

    // Files and folders.
    static QString appSettingsPath();
    // Follows the remembered login, not a name chosen by the caller. Use the overload with a name
    // when the folder must belong to one particular user whatever the login is.
    static QString userFolder(); // of the remembered login's user
    static QString userFolder(const QString &userName);
    static QString userSettingsPath();
    // Pairs with userFolder(userName): pass the same name to both when a file and its folder must
    // belong to the same user.
    static QString userSettingsPath(const QString &userName);

    // Typed access by key. A cached read loads first; a per-call key is read
    // from its file; a setter writes the key's file and the cache.
    static bool value(const SettingsKeys::BoolKey &key);
    static int value(const SettingsKeys::IntKey &key);
    static QString value(const SettingsKeys::TextKey &key);
    // The parameter is a plain bool, so other types convert silently: an int argument of 5 arrives
    // as true, and the number is lost.
    static void setValue(const SettingsKeys::BoolKey &key, bool v);
    // The inline int setters below pass their argument on unchanged, with no range check on the
    // way; a caller with a value from user input should check it first.
    static void setValue(const SettingsKeys::IntKey &key, int v);
    static void setValue(const SettingsKeys::TextKey &key, const QString &v);

    // GUI
    static bool getShowTheme() { return value(SettingsKeys::ShowTheme); }
    static QString getTheme() { return value(SettingsKeys::Theme); }
    // Getter and setter must name the same key. Another key of the same type would compile just as
    // well, and the getter would then not return what the setter wrote.
    static void setTheme(const QString &v) { setValue(SettingsKeys::Theme, v); }
    static QString getFont();
    // The getters from here to getBoxDialogTitleTextFontSize() have no named setter; a caller that
    // has to change such a value uses the public setValue() with the same key.
    static int getFontSize() { return value(SettingsKeys::FontSize); }
    static int getMainTabBarFunctionButtonSize() { return value(SettingsKeys::MainTabBarFunctionButtonSize); }
    static int getMainTabBarFunctionButtonIconSize() { return value(SettingsKeys::MainTabBarFunctionButtonIconSize); }
    static int getTorvinMainWidgetArcR() { return value(SettingsKeys::TorvinMainWidgetArcR); }
    static int getBoxDialogTitleArcR() { return value(SettingsKeys::BoxDialogTitleArcR); }
    static int getBoxDialogTitleHeight() { return value(SettingsKeys::BoxDialogTitleHeight); }
    static int getBoxDialogTitleTextFontSize() { return value(SettingsKeys::BoxDialogTitleTextFontSize); }
    // QSize has no overload of value() or setValue(), which cover bool, int and QString, so the
    // four size functions cannot be one-line forwarders like their neighbours.
    static QSize getWindowSize();
    static void setWindowSize(const QSize &size);
    static QSize getMinimizeSize();
    static void setMinimizeSize(const QSize &size);
    static bool getHasFrame() { return value(SettingsKeys::HasFrame); }
    static void setHasFrame(bool v) { setValue(SettingsKeys::HasFrame, v); }
    // A bare int, not an enum, so the compiler does not check it against a set of states; readers
    // should be ready for a number they do not know.
    static int getWindowStatus() { return value(SettingsKeys::WindowStatus); }
    static void setWindowStatus(int v) { setValue(SettingsKeys::WindowStatus, v); }
    static bool getShowWizard() { return value(SettingsKeys::ShowWizard); }
    static void setShowWizard(bool v) { setValue(SettingsKeys::ShowWizard, v); }
    static int getWizardWaitTime() { return value(SettingsKeys::WizardWaitTime); }
    static void setWizardWaitTime(int v) { setValue(SettingsKeys::WizardWaitTime, v); }
    static bool getShowBitRate() { return value(SettingsKeys::ShowBitRate); }
    static void setShowBitRate(bool v) { setValue(SettingsKeys::ShowBitRate, v); }
    static bool getForbidChange() { return value(SettingsKeys::ForbidChange); }
    static void setForbidChange(bool v) { setValue(SettingsKeys::ForbidChange, v); }
    static bool getAutoCapture() { return value(SettingsKeys::AutoCapture); }
    static void setAutoCapture(bool v) { setValue(SettingsKeys::AutoCapture, v); }
    static int getAutoCaptureTime() { return value(SettingsKeys::AutoCaptureTime); }
    // Has no named setter: the one on the next line belongs to AutoCaptureTime, the getter above.
    static int getOneWndTourTime() { return value(SettingsKeys::OneWndTourTime); }
    static void setAutoCaptureTime(int v) { setValue(SettingsKeys::AutoCaptureTime, v); }

    // Login
    static void getLoginConfig(LoginConfig &config);
    // Takes the password in the form described at LoginConfig, so the caller ciphers it first.
    // User and password are both QString, and the compiler does not notice them being swapped.
    static void setLoginConfig(const QString &userName, const QString &password, int type);
    // Looks at its own flag alone. True does not tell whether a password is remembered, so a
    // caller must still handle an empty LoginConfig::password.
    static bool getAutoLogin() { return value(SettingsKeys::AutoLogin); }
    static void setAutoLogin(bool v) { setValue(SettingsKeys::AutoLogin, v); }
    static bool getSavePassword() { return value(SettingsKeys::SavePassword); }
    // Passes on the flag and does not call setLoginConfig(). A caller that also wants the
    // remembered password emptied has to do that in a separate call.
    static void setSavePassword(bool v) { setValue(SettingsKeys::SavePassword, v); }

    // Local
    static QString getLanguage() { return value(SettingsKeys::Language); }
    static void setLanguage(const QString &v) { setValue(SettingsKeys::Language, v); }
    static bool getAutoRealPlay() { return value(SettingsKeys::AutoRealPlay); }
    static void setAutoRealPlay(bool v) { setValue(SettingsKeys::AutoRealPlay, v); }
    static int getFluencyLevel() { return value(SettingsKeys::FluencyLevel); }
    static void setFluencyLevel(int v) { setValue(SettingsKeys::FluencyLevel, v); }
    static int getPlaybackDownFormat() { return value(SettingsKeys::PlaybackDownFormat); }
    static void setPlaybackDownFormat(int v) { setValue(SettingsKeys::PlaybackDownFormat, v); }
    static bool getAutoSyncSystemTime() { return value(SettingsKeys::AutoSyncSystemTime); }
    static void setAutoSyncSystemTime(bool v) { setValue(SettingsKeys::AutoSyncSystemTime, v); }
    // Getter and setter are not symmetrical: the setter passes plain text to setValue(), while the
    // getter adds a folder name through userFolderSetting(). Reading the key with value() is
    // therefore no substitute for this getter.
    static QString getLogExportPath() { return userFolderSetting(SettingsKeys::LogExportPath, "/log"); }
    static void setLogExportPath(const QString &v) { setValue(SettingsKeys::LogExportPath, v); }
    static QString getPlatePicturePath() { return userFolderSetting(SettingsKeys::PlatePicturePath, "/platePicture"); }
    static void setPlatePicturePath(const QString &v) { setValue(SettingsKeys::PlatePicturePath, v); }
    static QString getIncConfigPath();

    // AlarmGlobal
    static bool getShowAlarmTips() { return value(SettingsKeys::ShowAlarmTips); }
    static void setShowAlarmTips(bool v) { setValue(SettingsKeys::ShowAlarmTips, v); }
    static int getLogsNumType() { return value(SettingsKeys::LogsNumType); }
    static void setLogsNumType(int v) { setValue(SettingsKeys::LogsNumType, v); }
    static bool getAlarmRecord() { return value(SettingsKeys::AlarmRecord); }
    static void setAlarmRecord(bool v) { setValue(SettingsKeys::AlarmRecord, v); }
    static int getPreRecordTime() { return value(SettingsKeys::PreRecordTime); }
    static void setPreRecordTime(int v) { setValue(SettingsKeys::PreRecordTime, v); }
    static QString getAlarmID() { return value(SettingsKeys::AlarmID); }
    static void setAlarmID(const QString &v) { setValue(SettingsKeys::AlarmID, v); }
    static QString getAlarmAddress() { return value(SettingsKeys::AlarmAddress); }
    static void setAlarmAddress(const QString &v) { setValue(SettingsKeys::AlarmAddress, v); }
    static QString getAlarmSet() { return value(SettingsKeys::AlarmSet); }

    // From here to setAlarmSoundFD() the flags come in pairs, one for the alarm and one whose key
    // starts with Sound. They are separate keys: setAlarmVideoLoss(false) does not pass anything
    // to SoundVL, so a caller that wants both off makes two calls.
    static bool getAlarmVideoLoss() { return value(SettingsKeys::VideoLoss); }
    static void setAlarmVideoLoss(bool v) { setValue(SettingsKeys::VideoLoss, v); }
    static bool getAlarmSoundVL() { return value(SettingsKeys::SoundVL); }
    static void setAlarmSoundVL(bool v) { setValue(SettingsKeys::SoundVL, v); }
    static bool getAlarmIOAlarm() { return value(SettingsKeys::IOAlarm); }
    static void setAlarmIOAlarm(bool v) { setValue(SettingsKeys::IOAlarm, v); }
    static bool getAlarmSoundIOAlarm() { return value(SettingsKeys::SoundIOAlarm); }
    static void setAlarmSoundIOAlarm(bool v) { setValue(SettingsKeys::SoundIOAlarm, v); }
    static bool getAlarmMotionDetect() { return value(SettingsKeys::MotionDetect); }
    static void setAlarmMotionDetect(bool v) { setValue(SettingsKeys::MotionDetect, v); }
    static bool getAlarmSoundMD() { return value(SettingsKeys::SoundMD); }
    static void setAlarmSoundMD(bool v) { setValue(SettingsKeys::SoundMD, v); }
    static bool getAlarmVAalarm() { return value(SettingsKeys::VAalarm); }
    static void setAlarmVAalarm(bool v) { setValue(SettingsKeys::VAalarm, v); }
    static bool getAlarmSoundVA() { return value(SettingsKeys::SoundVA); }
    static void setAlarmSoundVA(bool v) { setValue(SettingsKeys::SoundVA, v); }
    static bool getAlarmBlindDetect() { return value(SettingsKeys::BlindDetect); }
    static void setAlarmBlindDetect(bool v) { setValue(SettingsKeys::BlindDetect, v); }
    static bool getAlarmSoundBD() { return value(SettingsKeys::SoundBD); }
    static void setAlarmSoundBD(bool v) { setValue(SettingsKeys::SoundBD, v); }
    static bool getAlarmDiskFull() { return value(SettingsKeys::DiskFull); }
    static void setAlarmDiskFull(bool v) { setValue(SettingsKeys::DiskFull, v); }
    static bool getAlarmSoundDF() { return value(SettingsKeys::SoundDF); }
    static void setAlarmSoundDF(bool v) { setValue(SettingsKeys::SoundDF, v); }
    static bool getAlarmDiskError() { return value(SettingsKeys::DiskError); }
    static void setAlarmDiskError(bool v) { setValue(SettingsKeys::DiskError, v); }
    static bool getAlarmSoundDE() { return value(SettingsKeys::SoundDE); }
    static void setAlarmSoundDE(bool v) { setValue(SettingsKeys::SoundDE, v); }
    static bool getAlarmHumanDetect() { return value(SettingsKeys::HumanDetect); }
    static void setAlarmHumanDetect(bool v) { setValue(SettingsKeys::HumanDetect, v); }
    // This key spells out HumanDetect where others shorten the name, as SoundFD does for
    // FaceDetect, so sound key names cannot be derived by one pattern.
    static bool getAlarmSoundHumanDetect() { return value(SettingsKeys::SoundHumanDetect); }
    static void setAlarmSoundHumanDetect(bool v) { setValue(SettingsKeys::SoundHumanDetect, v); }
    static bool getAlarmFaceDetect() { return value(SettingsKeys::FaceDetect); }
    static void setAlarmFaceDetect(bool v) { setValue(SettingsKeys::FaceDetect, v); }
    static bool getAlarmSoundFD() { return value(SettingsKeys::SoundFD); }
    static void setAlarmSoundFD(bool v) { setValue(SettingsKeys::SoundFD, v); }

    // ModifyIp
    static int getModifyIpStart() { return value(SettingsKeys::ModifyIpStart); }
    // Start and end are written by separate calls and not compared: a start of 200 with an end of
    // 100 is passed on as given. Between the two calls a reader can meet the new start with the
    // old end.
    static void setModifyIpStart(int v) { setValue(SettingsKeys::ModifyIpStart, v); }
    static int getModifyIpEnd() { return value(SettingsKeys::ModifyIpEnd); }
    static void setModifyIpEnd(int v) { setValue(SettingsKeys::ModifyIpEnd, v); }

    // Cloud and DefaultDeviceInfo
    static QString getCloudRegisterUrl() { return value(SettingsKeys::CloudRegisterUrl); }
    static QString getCloudUrl() { return value(SettingsKeys::CloudUrl); }
    static QString getDefaultVendor() { return value(SettingsKeys::DefaultVendor); }
    // Text, not a number. A caller that needs an int converts it and handles failure;
    // QString::toInt() gives 0 for text that is not a number.
    static QString getDefaultPort() { return value(SettingsKeys::DefaultPort); }
    // Reads the key SettingsKeys::DefaultUser, which is a different thing from DefaultUser::kName,
    // the initial user name in LoginConfig.
    static QString getDefaultUser() { return value(SettingsKeys::DefaultUser); }
    static QString getDefaultPwd() { return value(SettingsKeys::DefaultPwd); }

    // System (per-user file)
    static int getMaxAlarmInfoNum() { return value(SettingsKeys::UserMaxAlarmInfoNum); }
    static void setMaxAlarmInfoNum(int v) { setValue(SettingsKeys::UserMaxAlarmInfoNum, v); }

    // Monitor (per-user file)
    static bool getAutoStream() { return value(SettingsKeys::MonitorAutoStream); }

    // Selvane (per-user file)
    static int getSelvaneDiskReserveSpace() { return value(SettingsKeys::SelvaneDiskReserveSpace); }
    static void setSelvaneDiskReserveSpace(int v) { setValue(SettingsKeys::SelvaneDiskReserveSpace, v); }
    static int getSelvaneFilePacketTime() { return value(SettingsKeys::SelvaneFilePacketTime); }
    static void setSelvaneFilePacketTime(int v) { setValue(SettingsKeys::SelvaneFilePacketTime, v); }
    static bool getSelvaneOverWrite() { return value(SettingsKeys::SelvaneOverWrite); }
    static void setSelvaneOverWrite(bool v) { setValue(SettingsKeys::SelvaneOverWrite, v); }
    static int getSelvaneAlarmRecordDelayTime() { return value(SettingsKeys::SelvaneAlarmRecordDelayTime); }
    static void setSelvaneAlarmRecordDelayTime(int v) { setValue(SettingsKeys::SelvaneAlarmRecordDelayTime, v); }
    static QString getSelvaneDiskNo() { return value(SettingsKeys::SelvaneDiskNo); }
    static void setSelvaneDiskNo(const QString &v) { setValue(SettingsKeys::SelvaneDiskNo, v); }
    // Handed over as one string, with no splitting or joining here, so the code that writes it and
    // the code that reads it must agree on the format.
    static QString getRecordDiskFolders() { return value(SettingsKeys::RecordDiskFolders); }
    static void setRecordDiskFolders(const QString &v) { setValue(SettingsKeys::RecordDiskFolders, v); }

    // Forgets the cache and the loaded flag, so the next read loads again.
    // Tests only: the program loads once per process.
    static void resetForTest();

private:
    // Both callers pass a name with its own leading slash, "/log" and "/platePicture"; a new
    // caller should keep that form.
    static QString userFolderSetting(const SettingsKeys::TextKey &key, const char *folderName);
};
