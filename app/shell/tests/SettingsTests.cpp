/*
 * Checks how CMainIni reads, caches and writes settings, using real INI files under a data root
 * made for the test. A test writes a file, calls the getters or setters, and then looks at the
 * returned values or at the file, often through Python's configparser as an independent reader.
 * Some keys are held in memory after loading, others are read from the file on each call, so the
 * order of writing, loading and reading matters. CMainIni is used through static calls, and tests
 * that need a clean start within one body call useNewRoot or resetForTest.
 */
#include "AppPaths.h"
#include "CMainIni.h"
#include "IniFile.h"
#include "SettingsKeys.h"
#include "ShellTestSupport.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSet>

#include <functional>

namespace K = SettingsKeys;

namespace {

class Settings : public shelltest::FreshDataRoot
{
protected:
    QString appFile() const { return root() + "/config.ini"; }
    // The default name is the user name CMainIni reports when the application file names none, so
    // tests without a login find their user file here.
    QString userFile(const QString &user = "tirbo") const { return root() + "/data/users/" + user + "/config.ini"; }

    // Every section and option of a file as Python's configparser reads it.
    static QJsonObject parsedByConfigparser(const QString &path)
    {
        // optionxform = str keeps the case of option names, which configparser would otherwise
        // turn to lower case, hiding a second spelling. strict=True makes a repeated section or
        // option an error, and interpolation=None leaves % signs alone.
        const QByteArray script = "import configparser, json, sys\n"
                                  "c = configparser.ConfigParser(interpolation=None, strict=True)\n"
                                  "c.optionxform = str\n"
                                  "c.read(sys.argv[1], encoding='utf-8')\n"
                                  "print(json.dumps({s: dict(c[s]) for s in c.sections()}))\n";
        // With -c, Python puts the first argument after the script in sys.argv[1], which is where
        // the script looks for the path.
        const QByteArray out = shelltest::runTool("python3", {"-c", QString::fromUtf8(script), path});
        // Output that is not JSON gives an empty object here, and configparser skips a file it
        // cannot find. A check that a key is absent would then pass, so callers pair such checks
        // with keys that must be present.
        return QJsonDocument::fromJson(out).object();
    }
};

// One row of the defaults table. The path in key is also matched against the declared keys, and
// expected is compared as text.
struct Getter
{
    const char *key;
    std::function<QVariant()> get;
    QVariant expected;
};

// The getters run only when a row's get is called, but the expected values, among them the system
// locale and the path from AppPaths, are worked out while the table is built. Build it after the
// data root is in place.
std::vector<Getter> defaultsTable(const QString &userFolder)
{
    using C = CMainIni;
    // Rows call either a named getter or value() with the key itself. For Cloud/RegisterUrl only
    // the end of the address is checked, so its row expects true instead of a text.
    return {
        {"GUI/showtheme", [] { return QVariant(C::getShowTheme()); }, true},
        {"GUI/theme", [] { return QVariant(C::getTheme()); }, "default"},
        {"GUI/Font", [] { return QVariant(C::getFont()); }, "Microsoft YaHei"},
        {"GUI/FontSize", [] { return QVariant(C::getFontSize()); }, 10},
        {"GUI/MainTabBarFunctionButtonSize", [] { return QVariant(C::getMainTabBarFunctionButtonSize()); }, 100},
        {"GUI/MainTabBarFunctionButtonIconSize", [] { return QVariant(C::getMainTabBarFunctionButtonIconSize()); }, 40},
        {"GUI/TorvinMainWidgetArcR", [] { return QVariant(C::getTorvinMainWidgetArcR()); }, 10},
        {"GUI/BoxDialogTitleArcR", [] { return QVariant(C::getBoxDialogTitleArcR()); }, 10},
        {"GUI/BoxDialogTitleHeight", [] { return QVariant(C::getBoxDialogTitleHeight()); }, 35},
        {"GUI/BoxDialogTitleTextFontSize", [] { return QVariant(C::getBoxDialogTitleTextFontSize()); }, 11},
        {"GUI/width", [] { return QVariant(C::getWindowSize().width()); }, 1080},
        {"GUI/height", [] { return QVariant(C::getWindowSize().height()); }, 720},
        {"GUI/minimizewidth", [] { return QVariant(C::getMinimizeSize().width()); }, 1080},
        {"GUI/minimizeheight", [] { return QVariant(C::getMinimizeSize().height()); }, 720},
        {"GUI/hasframe", [] { return QVariant(C::getHasFrame()); }, false},
        {"GUI/windowstatus", [] { return QVariant(C::getWindowStatus()); }, 0},
        {"GUI/showwizard", [] { return QVariant(C::getShowWizard()); }, true},
        {"GUI/wizardwaittime", [] { return QVariant(C::getWizardWaitTime()); }, 10},
        {"GUI/loginlicence", [] { return QVariant(C::value(K::LoginLicence)); }, ""},
        {"GUI/mainlicence", [] { return QVariant(C::value(K::MainLicence)); }, ""},
        {"GUI/ShowBitRate", [] { return QVariant(C::getShowBitRate()); }, false},
        {"GUI/ForbidChange", [] { return QVariant(C::getForbidChange()); }, false},
        {"GUI/AutoCapture", [] { return QVariant(C::getAutoCapture()); }, false},
        {"GUI/AutoCaptureTime", [] { return QVariant(C::getAutoCaptureTime()); }, 60},
        {"GUI/ShowTorvinHelp", [] { return QVariant(C::value(K::ShowTorvinHelp)); }, true},
        {"Login/username",
         [] {
             LoginConfig l;
             // Starts with a value that is not the default, so a getter that leaves the field
             // untouched fails the row. The password and type rows do the same.
             l.userName = "x";
             C::getLoginConfig(l);
             return QVariant(l.userName);
         },
         "tirbo"},
        {"Login/password",
         [] {
             LoginConfig l;
             l.password = "x";
             C::getLoginConfig(l);
             return QVariant(l.password);
         },
         ""},
        {"Login/type",
         [] {
             LoginConfig l;
             l.type = 7;
             C::getLoginConfig(l);
             return QVariant(l.type);
         },
         0},
        {"Login/autologin", [] { return QVariant(C::getAutoLogin()); }, false},
        {"Login/savepassword", [] { return QVariant(C::getSavePassword()); }, false},
        {"Local/language", [] { return QVariant(C::getLanguage()); }, QLocale::system().name()},
        {"Local/autoRealPlay", [] { return QVariant(C::getAutoRealPlay()); }, false},
        {"Local/OneWndTourTime", [] { return QVariant(C::value(K::OneWndTourTime)); }, 5},
        {"Local/SearchDeviceTime", [] { return QVariant(C::value(K::SearchDeviceTime)); }, 6},
        {"Local/FluencyLevel", [] { return QVariant(C::getFluencyLevel()); }, 4},
        {"Local/PlaybackDownFormat", [] { return QVariant(C::getPlaybackDownFormat()); }, 0},
        {"Local/AutoSyncSystemTime", [] { return QVariant(C::getAutoSyncSystemTime()); }, true},
        {"Local/LogExportPath", [] { return QVariant(C::getLogExportPath()); }, userFolder + "/log"},
        {"Local/PlatePicturePath", [] { return QVariant(C::getPlatePicturePath()); }, userFolder + "/platePicture"},
        {"AlarmGlobal/showAlarmTips", [] { return QVariant(C::getShowAlarmTips()); }, true},
        {"AlarmGlobal/LogsNumType", [] { return QVariant(C::getLogsNumType()); }, 0},
        {"AlarmGlobal/AlarmRecord", [] { return QVariant(C::getAlarmRecord()); }, false},
        {"AlarmGlobal/PreRecordTime", [] { return QVariant(C::getPreRecordTime()); }, 0},
        {"AlarmGlobal/SoundFileMD", [] { return QVariant(C::value(K::SoundFileMD)); }, ""},
        {"AlarmGlobal/SoundFileVL", [] { return QVariant(C::value(K::SoundFileVL)); }, ""},
        {"AlarmGlobal/SoundFileBD", [] { return QVariant(C::value(K::SoundFileBD)); }, ""},
        {"AlarmGlobal/SoundFileIOAlarm", [] { return QVariant(C::value(K::SoundFileIOAlarm)); }, ""},
        {"AlarmGlobal/SoundFileVAalarm", [] { return QVariant(C::value(K::SoundFileVAalarm)); }, ""},
        {"AlarmGlobal/AlarmID", [] { return QVariant(C::getAlarmID()); }, ""},
        {"AlarmGlobal/AlarmAddress", [] { return QVariant(C::getAlarmAddress()); }, ""},
        {"AlarmGlobal/AlarmSet", [] { return QVariant(C::getAlarmSet()); }, ""},
        {"AlarmGlobal/VideoLoss", [] { return QVariant(C::getAlarmVideoLoss()); }, false},
        {"AlarmGlobal/SoundVL", [] { return QVariant(C::getAlarmSoundVL()); }, false},
        {"AlarmGlobal/IOAlarm", [] { return QVariant(C::getAlarmIOAlarm()); }, false},
        {"AlarmGlobal/SoundIOAlarm", [] { return QVariant(C::getAlarmSoundIOAlarm()); }, false},
        {"AlarmGlobal/MotionDetect", [] { return QVariant(C::getAlarmMotionDetect()); }, false},
        {"AlarmGlobal/SoundMD", [] { return QVariant(C::getAlarmSoundMD()); }, false},
        {"AlarmGlobal/VAalarm", [] { return QVariant(C::getAlarmVAalarm()); }, false},
        {"AlarmGlobal/SoundVA", [] { return QVariant(C::getAlarmSoundVA()); }, false},
        {"AlarmGlobal/BlindDetect", [] { return QVariant(C::getAlarmBlindDetect()); }, false},
        {"AlarmGlobal/SoundBD", [] { return QVariant(C::getAlarmSoundBD()); }, false},
        {"AlarmGlobal/DiskFull", [] { return QVariant(C::getAlarmDiskFull()); }, false},
        {"AlarmGlobal/SoundDF", [] { return QVariant(C::getAlarmSoundDF()); }, false},
        {"AlarmGlobal/DiskError", [] { return QVariant(C::getAlarmDiskError()); }, false},
        {"AlarmGlobal/SoundDE", [] { return QVariant(C::getAlarmSoundDE()); }, false},
        {"AlarmGlobal/HumanDetect", [] { return QVariant(C::getAlarmHumanDetect()); }, false},
        {"AlarmGlobal/SoundHumanDetect", [] { return QVariant(C::getAlarmSoundHumanDetect()); }, false},
        {"AlarmGlobal/FaceDetect", [] { return QVariant(C::getAlarmFaceDetect()); }, false},
        {"AlarmGlobal/SoundFD", [] { return QVariant(C::getAlarmSoundFD()); }, false},
        {"ModifyIp/StartIp", [] { return QVariant(C::getModifyIpStart()); }, 101},
        {"ModifyIp/EndIp", [] { return QVariant(C::getModifyIpEnd()); }, 255},
        {"Cloud/RegisterUrl", [] { return QVariant(C::getCloudRegisterUrl().endsWith("/login.do?method=register")); },
         true},
        {"Cloud/Url", [] { return QVariant(C::getCloudUrl()); }, "127.0.0.1"},
        {"DefaultDeviceInfo/CloudName", [] { return QVariant(C::value(K::CloudName)); }, "CloudID"},
        {"DefaultDeviceInfo/Vendor", [] { return QVariant(C::getDefaultVendor()); }, "Korvel"},
        {"DefaultDeviceInfo/DefaultPort", [] { return QVariant(C::getDefaultPort()); }, "34567"},
        {"DefaultDeviceInfo/DefaultUser", [] { return QVariant(C::getDefaultUser()); }, "tirbo"},
        {"DefaultDeviceInfo/DefaultPwd", [] { return QVariant(C::getDefaultPwd()); }, ""},
        {"DefaultDeviceInfo/DeviceAdminUser", [] { return QVariant(C::value(K::DeviceAdminUser)); }, "tirbo"},
        {"System/MaxAlarmInfoNum", [] { return QVariant(C::getMaxAlarmInfoNum()); }, 30000},
        {"System/LogSavingdays", [] { return QVariant(C::value(K::LogSavingDays)); }, 30},
        {"Selvane/DiskReserveSpace", [] { return QVariant(C::getSelvaneDiskReserveSpace()); }, 5},
        {"Selvane/FilePacketTime", [] { return QVariant(C::getSelvaneFilePacketTime()); }, 60},
        {"Selvane/OverWrite", [] { return QVariant(C::getSelvaneOverWrite()); }, true},
        {"Selvane/AlarmRecordDelayTime", [] { return QVariant(C::getSelvaneAlarmRecordDelayTime()); }, 10},
        {"Selvane/DiskNo", [] { return QVariant(C::getSelvaneDiskNo()); }, ""},
        {"Local/RecordDiskFolders", [] { return QVariant(C::getRecordDiskFolders()); }, AppPaths::inDataRoot("record")},
        {"Monitor/AutoStream", [] { return QVariant(C::getAutoStream()); }, false},
        {"Monitor/ResumePreview", [] { return QVariant(C::value(SettingsKeys::MonitorResumePreview)); }, false},
        {"Gui/AutoStartTour", [] { return QVariant(C::value(SettingsKeys::AutoStartTour)); }, false},
        {"System/automodifyip", [] { return QVariant(C::value(SettingsKeys::AutoModifyIp)); }, false},
    };
}

} // namespace

TEST_F(Settings, EmptyFileGivesEveryDefault)
{
    // The file exists but is empty, which also lets the check after the loop notice anything
    // written to it. The next test covers a missing file.
    writeFile(appFile(), "");
    const auto table = defaultsTable(root() + "/data/users/tirbo");
    for (const Getter &row : table) {
        const QVariant got = row.get();
        // Comparing as text lets rows of different types share one check: false becomes "false"
        // and 10 becomes "10".
        EXPECT_EQ(got.toString(), row.expected.toString()) << row.key;
    }
    EXPECT_TRUE(readFile(appFile()).isEmpty()) << "a getter wrote the application file";

    // The table covers every declared key, so a key added without its
    // default being checked fails here.
    QSet<QString> tested, declared;
    // Both sides are put in lower case, so a row may spell a key differently from its declaration.
    // Equality works both ways: a row for a key that is not declared fails as well.
    for (const Getter &row : table)
        tested.insert(QString::fromLatin1(row.key).toLower());
    for (const K::Key *key : K::all())
        declared.insert(QString::fromLatin1(key->path).toLower());
    EXPECT_EQ(tested, declared);
}

TEST_F(Settings, MissingFileGivesDefaultsAndCreatesNothing)
{
    EXPECT_EQ(CMainIni::getWindowSize(), QSize(1080, 720));
    EXPECT_EQ(CMainIni::getTheme(), "default");
    // Reading must have no side effect on disk: the two getters above answer from defaults and
    // leave no file behind.
    EXPECT_FALSE(QFileInfo::exists(appFile()));
}

TEST_F(Settings, OtherSpellingsOfAKeyReadAsThatKey)
{
    // In the last row both spellings are present with different values. [GUI] wins with false
    // although [Gui] stands first in the file, so the match on case decides, not the order.
    struct Case
    {
        const char *name;
        QByteArray file;
        std::function<QVariant()> get;
        QVariant expected;
    } cases[] = {
        {"section Gui", "[Gui]\nshowtheme=false\n", [] { return QVariant(CMainIni::getShowTheme()); }, false},
        {"section GUI, key ShowTheme", "[GUI]\nShowTheme=false\n", [] { return QVariant(CMainIni::getShowTheme()); },
         false},
        {"Local/Language", "[Local]\nLanguage=de_DE\n", [] { return QVariant(CMainIni::getLanguage()); }, "de_DE"},
        {"lower-case section and upper-case key", "[gui]\nTHEME=dark\n", [] { return QVariant(CMainIni::getTheme()); },
         "dark"},
        {"per-call key", "[local]\nfluencylevel=5\n", [] { return QVariant(CMainIni::getFluencyLevel()); }, 5},
        {"exact spelling wins over another", "[Gui]\nshowtheme=true\n[GUI]\nshowtheme=false\n",
         [] { return QVariant(CMainIni::getShowTheme()); }, false},
    };
    for (const Case &c : cases) {
        // Loaded values stay in memory, so each row relies on a new root to keep the previous
        // row's values out of its result.
        useNewRoot();
        writeFile(appFile(), c.file);
        EXPECT_EQ(c.get().toString(), c.expected.toString()) << c.name;
    }
}

TEST_F(Settings, WritingAKeyLeavesOneSpellingInTheFile)
{
    // Two keys in a different spelling, and one that saveData does not write. The stored false
    // differs from the default true of showtheme, so finding false under [GUI] later proves that
    // the value was carried over and not replaced by the default.
    writeFile(appFile(), "[Gui]\nshowtheme=false\nAutoStartTour=true\n[Local]\nLanguage=de_DE\n");
    CMainIni::loadData();
    CMainIni::setLanguage("fr_FR");
    CMainIni::saveData();

    // To configparser [Gui] and [GUI] are two sections, and Language and language two options, so
    // an old spelling left in the file would show up here.
    const QJsonObject ini = parsedByConfigparser(appFile());
    EXPECT_EQ(ini["GUI"].toObject()["showtheme"].toString(), "false");
    // The old spelling has to go because a file with both would hold two values for one setting,
    // and a later edit of the old one would have no effect.
    EXPECT_FALSE(ini["Gui"].toObject().contains("showtheme"));
    EXPECT_EQ(ini["Gui"].toObject()["AutoStartTour"].toString(), "true") << "a key the store does not own is kept";
    EXPECT_EQ(ini["Local"].toObject()["language"].toString(), "fr_FR");
    EXPECT_FALSE(ini["Local"].toObject().contains("Language"));
}

TEST_F(Settings, ExitSaveWritesTheListedKeysReadableByConfigparser)
{
    // Sound paths are kept only if the file exists at load. This one does, while missing.wav below
    // does not and is therefore saved as an empty value.
    const QString sound = root() + "/motion.wav";
    writeFile(sound, "RIFF");
    // width is set away from its default and height is left out, so the saved file must mix the
    // two: 1280 from the file and 720 from the defaults. [Login] and [Other] hold values that the
    // save does not write and must not lose.
    writeFile(appFile(), "[GUI]\ntheme=blue\nwidth=1280\n"
                         "[AlarmGlobal]\nSoundFileMD=" +
                             sound.toUtf8() + "\nSoundFileVL=" + root().toUtf8() + "/missing.wav\n" +
                             "[Login]\nusername=bob\n[Other]\nkeep=1\n");
    CMainIni::loadData();
    // Changed after the load, so that the save is seen to write current values and not the ones
    // read from the file.
    CMainIni::setAlarmSoundMD(true);
    CMainIni::setAlarmSoundFD(true);
    CMainIni::saveData();

    const QJsonObject ini = parsedByConfigparser(appFile());
    struct Expect
    {
        const char *section;
        const char *option;
        // nullptr means that the loop checks only that the option is present. Those values depend
        // on the machine's locale or on the test's root and are compared after the loop.
        const char *value;
    } expected[] = {
        {"GUI", "showtheme", "true"},
        {"GUI", "theme", "blue"},
        {"GUI", "width", "1280"},
        {"GUI", "height", "720"},
        {"GUI", "minimizeheight", "720"},
        {"GUI", "minimizewidth", "1080"},
        {"GUI", "hasframe", "false"},
        {"GUI", "windowstatus", "0"},
        {"Local", "language", nullptr},
        {"GUI", "showwizard", "true"},
        {"GUI", "wizardwaittime", "10"},
        {"GUI", "ShowBitRate", "false"},
        {"GUI", "ForbidChange", "false"},
        {"GUI", "AutoCapture", "false"},
        {"GUI", "AutoCaptureTime", "60"},
        {"AlarmGlobal", "MotionDetect", "false"},
        {"AlarmGlobal", "SoundMD", "true"},
        {"AlarmGlobal", "VideoLoss", "false"},
        {"AlarmGlobal", "SoundVL", "false"},
        {"AlarmGlobal", "BlindDetect", "false"},
        {"AlarmGlobal", "SoundBD", "false"},
        {"AlarmGlobal", "IOAlarm", "false"},
        {"AlarmGlobal", "SoundIOAlarm", "false"},
        {"AlarmGlobal", "VAalarm", "false"},
        {"AlarmGlobal", "SoundVA", "false"},
        {"AlarmGlobal", "DiskFull", "false"},
        {"AlarmGlobal", "FaceDetect", "false"},
        {"AlarmGlobal", "SoundDF", "false"},
        {"AlarmGlobal", "SoundFD", "true"},
        {"AlarmGlobal", "SoundDE", "false"},
        {"AlarmGlobal", "DiskError", "false"},
        {"AlarmGlobal", "HumanDetect", "false"},
        {"AlarmGlobal", "SoundHumanDetect", "false"},
        {"AlarmGlobal", "SoundFileMD", nullptr},
        {"AlarmGlobal", "SoundFileVL", ""},
        {"AlarmGlobal", "SoundFileBD", ""},
        {"AlarmGlobal", "SoundFileIOAlarm", ""},
        {"AlarmGlobal", "SoundFileVAalarm", ""},
        {"AlarmGlobal", "AlarmRecord", "false"},
        {"AlarmGlobal", "PreRecordTime", "0"},
    };
    // Fatal, because the loop indexes savedAtExit() with positions from this table. A key added to
    // the saved list needs a row here at the same position.
    ASSERT_EQ(std::size(expected), K::savedAtExit().size());
    for (size_t i = 0; i < std::size(expected); ++i) {
        const Expect &e = expected[i];
        const QString path = QString("%1/%2").arg(e.section, e.option);
        EXPECT_EQ(path, QString::fromLatin1(K::savedAtExit()[i]->path)) << "save order at " << i;
        const QJsonObject section = ini[e.section].toObject();
        // A missing option would read as an empty string and so pass for the rows that expect "",
        // such as SoundFileVL. Presence is therefore checked first, and fatally.
        ASSERT_TRUE(section.contains(e.option)) << qPrintable(path);
        if (e.value) {
            EXPECT_EQ(section[e.option].toString(), QString(e.value)) << qPrintable(path);
        }
    }
    // The file had no language, so the save writes out the default, which is the system locale.
    EXPECT_EQ(ini["Local"].toObject()["language"].toString(), QLocale::system().name());
    EXPECT_EQ(ini["AlarmGlobal"].toObject()["SoundFileMD"].toString(), sound);
    EXPECT_EQ(ini["Login"].toObject()["username"].toString(), "bob");
    EXPECT_EQ(ini["Other"].toObject()["keep"].toString(), "1");
    EXPECT_FALSE(ini.contains("Cloud")) << "keys the program never writes stay missing";
}

TEST_F(Settings, ValuesConvertAndAreBoundedAsRead)
{
    // Out-of-range values are treated in two ways. SearchDeviceTime accepts 3 to 10 and returns to
    // its default 6 for 2 or 11, while FluencyLevel is moved to the nearest limit, 0 to 1 and 9 to
    // 7. Text that is not a number gives 0, not the default 60 of AutoCaptureTime.
    struct Case
    {
        const char *name;
        QByteArray app;
        // Content of the user's own file. MaxAlarmInfoNum is taken from there: with 9 in the
        // application file and 500 here the result is 500.
        QByteArray user;
        std::function<QVariant()> get;
        QVariant expected;
    } cases[] = {
        {"search time 2", "[Local]\nSearchDeviceTime=2\n", "",
         [] { return QVariant(CMainIni::value(K::SearchDeviceTime)); }, 6},
        {"search time 11", "[Local]\nSearchDeviceTime=11\n", "",
         [] { return QVariant(CMainIni::value(K::SearchDeviceTime)); }, 6},
        {"search time 3", "[Local]\nSearchDeviceTime=3\n", "",
         [] { return QVariant(CMainIni::value(K::SearchDeviceTime)); }, 3},
        {"search time 10", "[Local]\nSearchDeviceTime=10\n", "",
         [] { return QVariant(CMainIni::value(K::SearchDeviceTime)); }, 10},
        {"fluency 0", "[Local]\nFluencyLevel=0\n", "", [] { return QVariant(CMainIni::getFluencyLevel()); }, 1},
        {"fluency 9", "[Local]\nFluencyLevel=9\n", "", [] { return QVariant(CMainIni::getFluencyLevel()); }, 7},
        {"fluency 5", "[Local]\nFluencyLevel=5\n", "", [] { return QVariant(CMainIni::getFluencyLevel()); }, 5},
        {"capture time not a number", "[GUI]\nAutoCaptureTime=abc\n", "",
         [] { return QVariant(CMainIni::getAutoCaptureTime()); }, 0},
        {"bool empty", "[GUI]\nhasframe=\n", "", [] { return QVariant(CMainIni::getHasFrame()); }, false},
        {"bool 0", "[GUI]\nhasframe=0\n", "", [] { return QVariant(CMainIni::getHasFrame()); }, false},
        {"bool yes", "[GUI]\nhasframe=yes\n", "", [] { return QVariant(CMainIni::getHasFrame()); }, true},
        {"max alarms -5 in user file", "", "[System]\nMaxAlarmInfoNum=-5\n",
         [] { return QVariant(CMainIni::getMaxAlarmInfoNum()); }, 30000},
        {"max alarms 500 in user file", "[System]\nMaxAlarmInfoNum=9\n", "[System]\nMaxAlarmInfoNum=500\n",
         [] { return QVariant(CMainIni::getMaxAlarmInfoNum()); }, 500},
        {"disk list written by hand", "", "[Selvane]\nDiskNo=C:,D:,E:\n",
         [] { return QVariant(CMainIni::getSelvaneDiskNo()); }, "C:,D:,E:"},
        {"font size scaled at load", "[GUI]\nFontSize=14\n", "", [] { return QVariant(CMainIni::getFontSize()); },
         14 * 22 / K::CaptionHeight},
    };
    for (const Case &c : cases) {
        useNewRoot();
        writeFile(appFile(), c.app);
        // No row sets a user name, so the user file is that of the default user. Rows without user
        // settings write it empty.
        writeFile(userFile(), c.user);
        EXPECT_EQ(c.get().toString(), c.expected.toString()) << c.name;
    }

    // The scaling is value * 22 / caption in whole numbers, so 10 at caption 33 is 220 / 33 = 6,
    // rounded down, and 10 at caption 11 is 20. A caption of 0 returns the value unchanged instead
    // of dividing by it.
    struct Scale
    {
        int value, caption, expected;
    } scales[] = {{10, 22, 10}, {10, 33, 6}, {11, 22, 11}, {10, 11, 20}, {10, 0, 10}};
    for (const Scale &s : scales)
        EXPECT_EQ(K::scaleByCaption(s.value, s.caption), s.expected) << s.value << " at caption " << s.caption;
}

TEST_F(Settings, SettersWriteAtOnceAndPerCallKeysSeeOtherWriters)
{
    CMainIni::setTheme("blue"); // before any getter
    // Reads the raw file without a saveData call, which shows that the setter itself wrote it.
    EXPECT_TRUE(readFile(appFile()).contains("theme=blue"));
    EXPECT_EQ(CMainIni::getTheme(), "blue");

    // The commas must survive the round trip as part of one text, since a comma can also separate
    // the items of a list in an INI file.
    CMainIni::setSelvaneDiskNo("C:,D:,E:");
    EXPECT_EQ(CMainIni::getSelvaneDiskNo(), "C:,D:,E:");

    // Another program changes the file: per-call keys see it, loaded ones not.
    {
        // Lives in its own block so that it is destroyed before the getters below look at the
        // file.
        IniFile other(appFile());
        other.setValue("Local/FluencyLevel", 6);
        other.setValue("GUI/theme", "red");
    }
    EXPECT_EQ(CMainIni::getFluencyLevel(), 6);
    EXPECT_EQ(CMainIni::getTheme(), "blue");

    CMainIni::setWindowSize(QSize(1300, 800));
    // Drops the values held in memory, so the size checked next can come only from the file.
    CMainIni::resetForTest();
    EXPECT_EQ(CMainIni::getWindowSize(), QSize(1300, 800));

    // Cache-only keys are written but never read back from the file.
    CMainIni::setAlarmAddress("10.1.1.1");
    EXPECT_EQ(CMainIni::getAlarmAddress(), "10.1.1.1");
    CMainIni::resetForTest();
    EXPECT_EQ(CMainIni::getAlarmAddress(), "");
}

TEST_F(Settings, RememberedLoginAndUserFolders)
{
    // The password text lands in the file exactly as passed, so any encoding of it is up to the
    // caller.
    CMainIni::setLoginConfig("alice", "CIPHERTEXT", 1);
    const QJsonObject ini = parsedByConfigparser(appFile());
    EXPECT_EQ(ini["Login"].toObject()["username"].toString(), "alice");
    EXPECT_EQ(ini["Login"].toObject()["password"].toString(), "CIPHERTEXT");
    EXPECT_EQ(ini["Login"].toObject()["type"].toString(), "1");
    // The login is read back through the getter too, so both the file and the program's own view
    // of it are checked.
    LoginConfig l;
    CMainIni::getLoginConfig(l);
    EXPECT_EQ(l.userName, "alice");
    EXPECT_EQ(l.type, 1);

    // Plate pictures: empty key gives the user folder's default, made once.
    const QString plate = root() + "/data/users/alice/platePicture";
    EXPECT_EQ(CMainIni::getPlatePicturePath(), plate);
    // The second call finds the folder already there and must give the same path.
    EXPECT_EQ(CMainIni::getPlatePicturePath(), plate);
    EXPECT_TRUE(QFileInfo(plate).isDir());
    // This getter creates its folder as a side effect too, so calling it touches the disk.
    EXPECT_EQ(CMainIni::getIncConfigPath(), root() + "/data/users/alice/incConfig");
    EXPECT_TRUE(QFileInfo(root() + "/data/users/alice/incConfig").isDir());

    // A user name never steers a path out of the users' folder.
    const QStringList names = {"../../evil", "..", "a/b", ""};
    for (const QString &name : names) {
        CMainIni::setLoginConfig(name, "", 0);
        // absolutePath() is the parent of the user's folder. For "a/b" a nested folder would make
        // it data/users/a and fail.
        const QFileInfo folder(CMainIni::userFolder());
        EXPECT_EQ(folder.absolutePath(), root() + "/data/users") << qPrintable(name);
        // A last part of ".." or "." could keep the right parent in the text and still resolve to
        // a folder above or to the users' folder itself, so the name is checked as well.
        EXPECT_NE(folder.fileName(), "..") << qPrintable(name);
        EXPECT_NE(folder.fileName(), ".") << qPrintable(name);
    }
}

TEST_F(Settings, SoundFilesThatDoNotExistAreEmptiedAtLoad)
{
    const QString present = root() + "/cover.wav";
    // Four bytes are not a playable sound: the load looks at whether the file exists, not at what
    // it holds.
    writeFile(present, "RIFF");
    writeFile(appFile(),
              "[AlarmGlobal]\nSoundFileBD=" + present.toUtf8() + "\nSoundFileMD=" + root().toUtf8() + "/gone.wav\n");
    // The first getter triggers the load, and both keys come from the same file, so one missing
    // sound must not clear the other.
    EXPECT_EQ(CMainIni::value(K::SoundFileBD), present);
    EXPECT_EQ(CMainIni::value(K::SoundFileMD), "");
}

TEST_F(Settings, FontFamilyIsRedecodedOnlyWhereThatLosesNothing)
{
    // Twelve bytes that form four characters in UTF-8. Read as Latin-1, the same bytes become
    // twelve characters, which is the damaged form stored by the second row.
    const QString cjk = QString::fromUtf8("\xE5\xBE\xAE\xE8\xBD\xAF\xE9\x9B\x85\xE9\xBB\x91");
    // Redecoding is right only for text whose characters all fit in Latin-1 and whose bytes form
    // valid UTF-8. The proper Unicode name fails the first condition. "Caf\xE9" fails the second,
    // because E9 opens a three-byte sequence and nothing follows it, so both stay as stored.
    struct Case
    {
        const char *name;
        QString stored;
        QString expected;
    } cases[] = {
        {"ascii", "DejaVu Sans", "DejaVu Sans"},
        {"utf-8 bytes read as Latin-1", QString::fromLatin1(cjk.toUtf8()), cjk},
        {"proper unicode name", cjk, cjk},
        {"Latin-1 name that is not utf-8", QString::fromLatin1("Caf\xE9"), QString::fromLatin1("Caf\xE9")},
    };
    for (const Case &c : cases) {
        useNewRoot();
        {
            // Written through IniFile and not as raw bytes, so that the stored text is exactly the
            // string in the row. The block ends its life before getFont loads the file.
            IniFile f(appFile());
            f.setValue("GUI/Font", c.stored);
        }
        EXPECT_EQ(CMainIni::getFont(), c.expected) << c.name;
    }
}
