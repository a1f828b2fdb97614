// The client settings form over the real settings files, read back by
// Python's configparser, and the autostart entry judged by
// desktop-file-validate.
#include "AutostartEntry.h"
#include "CAutoCapture.h"
#include "CMainIni.h"
#include "CSqlLogManager.h"
#include "CSysBaseConfig.h"
#include "CSystemConfigWidget.h"
#include "FacadeTestSupport.h"
#include "FancyMessageBox.h"
#include "FixedText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

using namespace facadetest;

namespace {

// key -> value of one INI file as configparser reads it (keys case-kept).
QMap<QString, QString> configParser(const QString &file)
{
    // Python's parser judges the file independently of the Qt code that wrote it. RawConfigParser
    // leaves % signs in values alone, and strict=False lets a repeated key pass with its last
    // value instead of raising an error.
    QProcess p;
    p.start(QStringLiteral("python3"), {QStringLiteral("-c"),
                                        QStringLiteral("import configparser,sys\n"
                                                       "c=configparser.RawConfigParser(strict=False)\n"
                                                       "c.optionxform=str\n"
                                                       "c.read(sys.argv[1])\n"
                                                       "for s in c.sections():\n"
                                                       "  for k,v in c.items(s): print(s+'/'+k+'='+v)\n"),
                                        file});
    // EXPECT is used because ASSERT needs a function returning void. If python3 does not start or
    // finish within ten seconds, the test is marked failed and the values looked up later come
    // back empty.
    EXPECT_TRUE(p.waitForFinished(10000));
    QMap<QString, QString> values;
    // Only the first '=' separates key from value: "GUI/AutoCaptureTime=45" gives the key
    // "GUI/AutoCaptureTime" and the value "45", and a value with its own '=' stays whole.
    for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
        values.insert(line.section('=', 0, 0), line.section('=', 1));
    return values;
}

// Fixture that runs the real form against a private settings folder and a scripted library. The
// seams replace whatever would leave the process or wait for a user: the translations folder, the
// program path, the restart question, the restart itself and the folder chooser.
class SettingsPage : public FacadeFixture
{
protected:
    void SetUp() override
    {
        FacadeFixture::SetUp();
        // The process id keeps test programs running side by side out of each other's settings.
        // The folder is also emptied here, because tests run one after another in one process
        // share its name.
        qputenv("XDG_CONFIG_HOME",
                QDir::temp().filePath(QStringLiteral("n1-xdg-%1").arg(QCoreApplication::applicationPid())).toUtf8());
        QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).removeRecursively();
        CMainIni::resetForTest();
        // The same user name is reported by GetLoginedUser below and expected in the default
        // folders, so the three have to change together.
        CMainIni::setLoginConfig(QStringLiteral("tirbo"), QString(), 0);
        script().handlers.GetLoginedUser = [](Halvo_UserInfo *out) {
            *out = Halvo_UserInfo{};
            out->ID = 1;
            FixedText::write(out->Name, "tirbo");
            FixedText::write(out->Password, "pw");
            return 1;
        };
        script().handlers.GetCapturePath = [](char *buffer, int length) {
            FixedText::write(buffer, size_t(length), QByteArray("/stored/pictures"));
            return 1;
        };
        script().handlers.GetDownloadPath = [](char *buffer, int length) {
            FixedText::write(buffer, size_t(length), QByteArray("/stored/downloads"));
            return 1;
        };
        // Only a read fills the buffer. On a write it holds the caller's path and is left
        // untouched.
        script().handlers.AlarmRecordPath = [](char *buffer, uint8_t set) {
            if (!set)
                FixedText::write(buffer, HALVO_RECORD_PATH_SIZE, QByteArray("/stored/AlarmRecord"));
            return 1;
        };
        ASSERT_TRUE(translations.isValid());
        // Of these five files only English.qm and SimpChinese.qm stand for a language. The two _Qt
        // files and the text file are there to be left out, so the language box must hold two
        // entries. Empty files are enough for this.
        for (const char *name : {"English.qm", "English_Qt.qm", "SimpChinese.qm", "SimpChinese_Qt.qm", "readme.txt"})
            QFile(translations.filePath(name)).open(QIODevice::WriteOnly);
        seams.translationsFolder = translations.path();
        // The space in the path is deliberate: the autostart test depends on it to show that the
        // program is quoted.
        seams.program = QStringLiteral("/opt/tor vin/bin/Torvin");
        // The comma expression counts the question and then returns answer. Since the lambda reads
        // the member when it is called, a test can change the reply between two calls of onApply.
        seams.confirmRestart = [this] { return ++questions, answer; };
        seams.restart = [this] { ++restarts; };
        seams.chooseFolder = [this](QWidget *, const QString &) { return chosen; };
        CSysBaseConfig::setSeams(seams);
        // The message box is a singleton whose text outlives a test, so an old toast could
        // otherwise satisfy a check here.
        FancyMessageBox::Instance()->setText(QString());
    }
    void TearDown() override
    {
        // The seams hold lambdas that point at this fixture, so they are cleared before it is
        // destroyed. The two singletons go as well, so the next test starts with new ones.
        CSysBaseConfig::setSeams({});
        CSqlLogManager::UnInstance();
        CAutoCapture::UnInstance();
        FacadeFixture::TearDown();
    }
    // Widgets are found by type and object name. A name without a match gives null, and the
    // callers use the result directly, so renaming a widget in the form means changing the string
    // here too.
    template <typename T> static T *child(QWidget *w, const char *name) { return w->findChild<T *>(name); }
    static QCheckBox *box(QWidget *w, const char *name) { return child<QCheckBox>(w, name); }
    static QString toast() { return FancyMessageBox::Instance()->text(); }

    QTemporaryDir translations;
    CSysBaseConfig::Seams seams;
    // GoogleTest builds a new fixture object for each test, so both counts start at zero.
    int questions = 0, restarts = 0;
    bool answer = false;
    QString chosen;
};

} // namespace

TEST_F(SettingsPage, ApplyWritesBothFilesAndTheLibraryAndDefaultRestores)
{
    // The language is stored before the form is built and not changed until Apply has run. Apply
    // therefore has no language change to ask about, and questions must still be 0 after it.
    CMainIni::setLanguage(QStringLiteral("English"));
    CSystemConfigWidget page;
    CSysBaseConfig *form = page.baseConfig();
    page.show();
    auto *languages = child<QComboBox>(form, "comboBoxLanguage");
    ASSERT_EQ(languages->count(), 2);
    // The entries are looked up by their data, so the order of the list is not fixed by this test.
    EXPECT_EQ(languages->findData("SimpChinese") >= 0 && languages->findData("English") >= 0, true);

    // The boxes are set by index but stored by value: index 2 of the retention time becomes 90
    // days, index 1 of the alarm count 60000 and index 6 of the fluency level 7.
    child<QComboBox>(form, "comboBoxLogRetentionTime")->setCurrentIndex(2);
    child<QComboBox>(form, "comboBoxAlarmInfoNum")->setCurrentIndex(1);
    child<QComboBox>(form, "comboBoxFluencyLevel")->setCurrentIndex(6);
    box(form, "checkBoxAutoSelectStream")->setChecked(true);
    box(form, "checkBoxBitRate")->setChecked(true);
    box(form, "checkBoxAutoCapture")->setChecked(true);
    child<QLineEdit>(form, "lineEditAutoCapture")->setText("45");
    // The library's folders are shown as it keeps them, and go back to it
    // with forward slashes.
    struct Folder
    {
        // stored is what the fixture's handlers report, chosen what the folder chooser returns,
        // and written what has to reach the setter: C:\shots goes in and C:/shots comes out.
        const char *edit;
        void (CSysBaseConfig::*browse)();
        const char *stored, *chosen, *written, *setter;
    };
    const Folder folders[] = {
        {"lineEditPicturePath", &CSysBaseConfig::onOpenFilePath, "/stored/pictures", "C:\\shots", "C:/shots",
         "SetCapturePath"},
        {"lineEditDownloadPath", &CSysBaseConfig::onOpenDownloadFilePath, "/stored/downloads", "D:\\dl\\x", "D:/dl/x",
         "SetDownloadPath"},
        {"lineEditAlarmRecordPath", &CSysBaseConfig::onAlarmRecordFilePath, "/stored/AlarmRecord", "E:\\alarm",
         "E:/alarm", "AlarmRecordPath"},
    };
    // The loaded text is checked before browsing replaces it. Nothing is applied inside the loop,
    // so the single Apply afterwards must account for one write per folder.
    for (const Folder &f : folders) {
        EXPECT_EQ(child<QLineEdit>(form, f.edit)->text(), f.stored);
        chosen = QString::fromUtf8(f.chosen);
        (form->*f.browse)();
    }
    form->onApply();
    EXPECT_EQ(toast(), QStringLiteral("Success!"));
    EXPECT_EQ(questions, 0);

    // Settings are split over two files: the System and Monitor keys belong to the user's file,
    // the Local and GUI keys to the application's.
    const auto user = configParser(CMainIni::userSettingsPath());
    EXPECT_EQ(user.value("System/LogSavingdays"), "90");
    EXPECT_EQ(user.value("System/MaxAlarmInfoNum"), "60000");
    EXPECT_EQ(user.value("Monitor/AutoStream"), "true");
    // No control for this key was touched, yet Apply must store it along with the changed ones.
    EXPECT_EQ(user.value("Monitor/ResumePreview"), "false");
    const auto app = configParser(CMainIni::appSettingsPath());
    EXPECT_EQ(app.value("Local/FluencyLevel"), "7");
    EXPECT_EQ(app.value("GUI/ShowBitRate"), "true");
    EXPECT_EQ(app.value("GUI/AutoCapture"), "true");
    EXPECT_EQ(app.value("GUI/AutoCaptureTime"), "45");
    // The log manager must report the new retention as well, not just the file.
    EXPECT_EQ(CSqlLogManager::Instance()->logSavingDays(), 90);
    // One call exactly, so showing the form must not push the level to the library as well. ASSERT
    // guards the index used on the next line.
    ASSERT_EQ(script().callsTo("SetFluencylevel").size(), 1);
    EXPECT_EQ(script().callsTo("SetFluencylevel")[0].args[0].toInt(), 7);
    for (const Folder &f : folders) {
        // The alarm-record folder has one export for both ways: its second
        // argument says a write.
        QList<ScriptedHalvo::Call> writes = script().callsTo(f.setter);
        // A call recorded with a single argument is kept without looking for a second.
        // AlarmRecordPath with 0 is the form reading the folder and drops out of the count.
        writes.removeIf([](const ScriptedHalvo::Call &c) { return c.args.size() > 1 && c.args[1].toInt() == 0; });
        ASSERT_EQ(writes.size(), 1) << f.setter;
        EXPECT_EQ(writes[0].args[0].toByteArray(), QByteArray(f.written)) << f.setter;
    }

    // Default works in two parts. Retention, alarm count and fluency level reach the files at once
    // as 30, 30000 and 4, while the stream choice in the file still has the value of the earlier
    // Apply.
    form->onSettingDefault();
    const QString folder = CMainIni::userFolder(QStringLiteral("tirbo"));
    EXPECT_EQ(child<QLineEdit>(form, "lineEditDownloadPath")->text(), folder + "/downloads");
    EXPECT_EQ(child<QLineEdit>(form, "lineEditAlarmRecordPath")->text(), folder + "/AlarmRecord");
    const auto defaults = configParser(CMainIni::userSettingsPath());
    EXPECT_EQ(defaults.value("System/LogSavingdays"), "30") << "written at once";
    EXPECT_EQ(defaults.value("System/MaxAlarmInfoNum"), "30000");
    EXPECT_EQ(configParser(CMainIni::appSettingsPath()).value("Local/FluencyLevel"), "4");
    EXPECT_EQ(languages->currentData().toString(), QStringLiteral("SimpChinese"));
    EXPECT_EQ(configParser(CMainIni::userSettingsPath()).value("Monitor/AutoStream"), "true")
        << "the rest waits for Apply";
    page.hide();
    page.show(); // a showing discards what was not applied
    EXPECT_TRUE(box(form, "checkBoxAutoSelectStream")->isChecked());
    // Index 0 stands for the 30 days that Default had already written, so this value survives the
    // reload.
    EXPECT_EQ(child<QComboBox>(form, "comboBoxLogRetentionTime")->currentIndex(), 0);
}

TEST_F(SettingsPage, ARefusedIntervalWritesNothing)
{
    CSysBaseConfig form;
    form.show();
    // The snapshot is taken after the form is shown, so anything written while loading is already
    // in it. A file that does not exist reads as empty and must then stay so.
    const QByteArray before = [] {
        QFile f(CMainIni::appSettingsPath());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    // This is a valid change waiting to be stored. If the file stays the same, the bad interval
    // has stopped the whole Apply and not just its own key.
    box(&form, "checkBoxBitRate")->setChecked(true);
    for (const char *interval : {"29", "", "abc"}) {
        child<QLineEdit>(&form, "lineEditAutoCapture")->setText(interval);
        form.onApply();
        EXPECT_EQ(toast(), QStringLiteral("Auto capture time interval must be more than 30 seconds")) << interval;
        QFile f(CMainIni::appSettingsPath());
        f.open(QIODevice::ReadOnly);
        EXPECT_EQ(f.readAll(), before) << interval;
    }
    // The limit is inclusive: 29 was refused above, 30 is stored.
    child<QLineEdit>(&form, "lineEditAutoCapture")->setText("30");
    form.onApply();
    EXPECT_EQ(configParser(CMainIni::appSettingsPath()).value("GUI/AutoCaptureTime"), "30");
}

TEST_F(SettingsPage, CheckBoxCouplings)
{
    CSysBaseConfig form;
    form.show();
    struct Case
    {
        const char *name;
        // Only the first entry is tested: if it is set, all three boxes start checked, and if it
        // is null, all three start clear.
        const char *start[3]; // remember, autologin, autostart checked before
        const char *box;
        bool check;
        bool remember, autologin, autostart;
    } cases[] = {
        {"autostart checks both", {}, "checkBoxAutoStartApp", true, true, true, true},
        {"remember off clears both", {"r", "l", "s"}, "checkBoxRememberPassword", false, false, false, false},
        {"autologin off clears autostart", {"r", "l", "s"}, "checkBoxAutoLogin", false, true, false, false},
        {"autologin alone", {}, "checkBoxAutoLogin", true, false, true, false},
    };
    for (const Case &c : cases) {
        // The cases share one form, so the boxes left checked by the previous case have to be
        // cleared first.
        for (const char *b : {"checkBoxAutoStartApp", "checkBoxAutoLogin", "checkBoxRememberPassword"})
            box(&form, b)->setChecked(false);
        if (c.start[0]) {
            box(&form, "checkBoxRememberPassword")->setChecked(true);
            box(&form, "checkBoxAutoLogin")->setChecked(true);
            box(&form, "checkBoxAutoStartApp")->setChecked(true);
        }
        // A check box signals only a real change, so each case starts with this box in the
        // opposite state. With all three checked, switching automatic login off leaves the
        // password remembered and clears autostart.
        box(&form, c.box)->setChecked(c.check);
        EXPECT_EQ(box(&form, "checkBoxRememberPassword")->isChecked(), c.remember) << c.name;
        EXPECT_EQ(box(&form, "checkBoxAutoLogin")->isChecked(), c.autologin) << c.name;
        EXPECT_EQ(box(&form, "checkBoxAutoStartApp")->isChecked(), c.autostart) << c.name;
    }
    box(&form, "checkBoxAutoCapture")->setChecked(false);
    EXPECT_FALSE(child<QLineEdit>(&form, "lineEditAutoCapture")->isEnabled());
    box(&form, "checkBoxAutoCapture")->setChecked(true);
    EXPECT_TRUE(child<QLineEdit>(&form, "lineEditAutoCapture")->isEnabled());

    // A path of 171 characters must be refused when it is chosen, without waiting for Apply, and
    // must not appear in the edit.
    chosen = QString(171, 'd');
    form.onOpenDownloadFilePath();
    EXPECT_EQ(toast(), QStringLiteral("Download path is too long, please reset the download path"));
    EXPECT_NE(child<QLineEdit>(&form, "lineEditDownloadPath")->text(), chosen);
}

TEST_F(SettingsPage, AutostartEntryQuotesTheProgramAndPassesTheValidator)
{
    CSysBaseConfig form;
    form.show();
    box(&form, "checkBoxAutoStartApp")->setChecked(true);
    form.onApply();
    const QString file = AutostartEntry::filePath(QStringLiteral("Torvin"));
    ASSERT_TRUE(QFile::exists(file));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Without the quotes the desktop entry format would split the line at the space, giving the
    // program /opt/tor with the argument vin/bin/Torvin.
    EXPECT_TRUE(f.readAll().contains("Exec=\"/opt/tor vin/bin/Torvin\"\n"));
    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    // A missing validator fails the test instead of skipping it, so the check cannot silently drop
    // out.
    ASSERT_FALSE(validator.isEmpty()) << "desktop-file-utils is installed by the setup script";
    QProcess v;
    v.start(validator, {file});
    ASSERT_TRUE(v.waitForFinished(10000));
    EXPECT_EQ(v.exitCode(), 0) << v.readAllStandardOutput().toStdString() << v.readAllStandardError().toStdString();

    form.hide();
    form.show();
    EXPECT_TRUE(box(&form, "checkBoxAutoStartApp")->isChecked()) << "the entry is read back";
    struct Case
    {
        const char *name;
        const char *exec;
        bool shown;
    } cases[] = {{"unquoted", "Exec=/opt/tor vin/bin/Torvin\n", false},
                 {"other program", "Exec=\"/usr/bin/other\"\n", false},
                 {"quoted", "Exec=\"/opt/tor vin/bin/Torvin\"\n", true}};
    for (const Case &c : cases) {
        // WriteOnly truncates, so each case replaces the whole entry and differs only in its Exec
        // line. The file is closed before the form and isEnabled read it, which flushes the
        // buffered text.
        QFile w(file);
        ASSERT_TRUE(w.open(QIODevice::WriteOnly));
        w.write(QByteArray("[Desktop Entry]\nType=Application\nName=Torvin\n") + c.exec);
        w.close();
        form.hide();
        form.show();
        // The saved login remembers no automatic login, which clears the box
        // again in the loading order; only the entry's own answer is checked.
        EXPECT_EQ(AutostartEntry::isEnabled(QStringLiteral("Torvin"), seams.program), c.shown) << c.name;
    }
    // The last case left an entry for this very program, so Apply with the box off has a file to
    // remove.
    box(&form, "checkBoxAutoStartApp")->setChecked(false);
    form.onApply();
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(SettingsPage, ALanguageOrAlarmTipsChangeAsksForTheRestart)
{
    CMainIni::setLanguage(QStringLiteral("English"));
    CSysBaseConfig form;
    form.show();
    // Inverting the stored value makes this a real change whatever the default is.
    box(&form, "checkBoxShowAlarmTips")->setChecked(!CMainIni::getShowAlarmTips());
    answer = false;
    form.onApply();
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(restarts, 0);
    EXPECT_NE(toast(), QStringLiteral("Success!"));
    EXPECT_EQ(CMainIni::getShowAlarmTips(), box(&form, "checkBoxShowAlarmTips")->isChecked()) << "stored on No too";

    auto *languages = child<QComboBox>(&form, "comboBoxLanguage");
    languages->setCurrentIndex(languages->findData("SimpChinese"));
    // The same question is now answered with Yes, so the restart seam must run once.
    answer = true;
    form.onApply();
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(configParser(CMainIni::appSettingsPath()).value("Local/language"), "SimpChinese");

    // The program's own restart ends the event loop with 799.
    seams.restart = nullptr;
    // The empty restart function leaves the form to its own way of restarting. It takes effect
    // only once the seams are handed over again.
    CSysBaseConfig::setSeams(seams);
    languages->setCurrentIndex(languages->findData("English"));
    // The timer delays Apply until exec is running, because ending an event loop that has not
    // started has no effect. answer is still true, so the question lets the restart go ahead.
    QTimer::singleShot(0, &form, &CSysBaseConfig::onApply);
    EXPECT_EQ(QCoreApplication::exec(), 799);
}
