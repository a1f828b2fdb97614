/*
 * Works the global alarm settings form through its widgets and checks what Apply stores, what a
 * show reloads, which alarms the facade then delivers and which file a row plays. Stored values
 * are read back from the settings file by a separate Python process, so a mistake shared by the
 * program's own writing and reading cannot hide. The fixture builds a new page for each test, and
 * one table ties the check boxes to their keys for the loops.
 */
#include "AlarmTestSupport.h"
#include "CAlarmConfigWidget.h"
#include "CAlarmGlobalConfigWidget.h"
#include "FancyMessageBox.h"
#include "ShellTestSupport.h"
#include "ui_CAlarmGlobalConfigWidget.h"

#include <QTabWidget>

using namespace alarmtest;
using Form = Ui::CAlarmGlobalConfigWidget;

namespace {

// Every key Apply writes.
const char *const AppliedKeys[] = {
    "MotionDetect", "VideoLoss",        "BlindDetect", "IOAlarm",       "DiskError", "DiskFull", "FaceDetect",
    "HumanDetect",  "SoundMD",          "SoundVL",     "SoundDE",       "SoundDF",   "SoundFD",  "SoundBD",
    "SoundIOAlarm", "SoundHumanDetect", "AlarmRecord", "PreRecordTime", "VAalarm",   "SoundVA",
};

// The type and sound check boxes with their keys.
struct Switch
{
    // A pointer to a member, so the static table can name a box before any form exists;
    // form->*s.box finds it in the test's own form.
    QCheckBox *Form::*box;
    const char *key;
};
// Nine alarm types, each followed by its sound. These 18 keys plus AlarmRecord and PreRecordTime
// make up the twenty of AppliedKeys, so a new switch needs an entry in both tables.
const Switch Switches[] = {
    {&Form::checkBoxEnableMotionDetect, "MotionDetect"}, {&Form::checkBoxEnableMDSound, "SoundMD"},
    {&Form::checkBoxBlindDetect, "BlindDetect"},         {&Form::checkBoxBDSound, "SoundBD"},
    {&Form::checkBoxEnableVideoLoss, "VideoLoss"},       {&Form::checkBoxEnableVLSound, "SoundVL"},
    {&Form::checkBoxEnableIOAlarm, "IOAlarm"},           {&Form::checkBoxEnableIOASound, "SoundIOAlarm"},
    {&Form::checkBoxEnableVideoAnalyse, "VAalarm"},      {&Form::checkBoxEnableVASound, "SoundVA"},
    {&Form::checkBoxEnableHumanDetect, "HumanDetect"},   {&Form::checkBoxEnableHumanDetectSound, "SoundHumanDetect"},
    {&Form::checkBoxEnableFaceDetect, "FaceDetect"},     {&Form::checkBoxEnableFDSound, "SoundFD"},
    {&Form::checkBoxEnableDiskFull, "DiskFull"},         {&Form::checkBoxEnableDFSound, "SoundDF"},
    {&Form::checkBoxEnableDiskError, "DiskError"},       {&Form::checkBoxEnableDESound, "SoundDE"},
};

class AlarmConfigPageTest : public AlarmFixture
{
protected:
    void SetUp() override
    {
        AlarmFixture::SetUp();
        // The folder the tests expect in front of each sound file's name.
        CGlobalData::Instance()->setSoundPath("/opt/torvin/sound/en_us/");
        page = std::make_unique<CAlarmConfigWidget>();
        tab = page->globalConfig();
        form = tab->form();
    }
    void TearDown() override
    {
        // The page goes while the base fixture's set-up still stands; tab and form were reached
        // through it and must not be used afterwards.
        page.reset();
        AlarmFixture::TearDown();
    }
    // The group AlarmGlobal of config.ini as Python's configparser reads it.
    QMap<QString, QString> storedKeys() const
    {
        // optionxform=str keeps the case of the keys, which configparser would otherwise turn to
        // lower case, and interpolation=None leaves a % in a value as it is.
        const QByteArray out = shelltest::runTool("python3", {"-c",
                                                              "import configparser,sys\n"
                                                              "c=configparser.ConfigParser(interpolation=None)\n"
                                                              "c.optionxform=str\n"
                                                              "c.read(sys.argv[1])\n"
                                                              "for k,v in c['AlarmGlobal'].items(): print(k+'='+v)\n",
                                                              CMainIni::appSettingsPath()});
        QMap<QString, QString> keys;
        for (const QByteArray &line : out.split('\n')) {
            // Splits at the first '=' only, so a value may hold more of them. The empty piece
            // after the last line break gives -1 and is skipped.
            const int eq = line.indexOf('=');
            if (eq > 0)
                keys.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
        }
        return keys;
    }

    std::unique_ptr<CAlarmConfigWidget> page;
    CAlarmGlobalConfigWidget *tab = nullptr;
    Form *form = nullptr;
};

TEST_F(AlarmConfigPageTest, ApplyWritesTheTwentyKeysAsTheBoxesShowThem)
{
    page->show();
    for (const Switch &s : Switches)
        EXPECT_FALSE((form->*s.box)->isChecked()) << s.key;
    EXPECT_EQ(form->lineEditSoundFileMD->text(), "/opt/torvin/sound/en_us/motion.wav");
    EXPECT_EQ(form->lineEditSoundFileIOA->text(), "/opt/torvin/sound/en_us/outAlarm.wav");

    form->toolButtonApply->click();
    QMap<QString, QString> keys = storedKeys();
    for (const char *k : AppliedKeys)
        EXPECT_TRUE(keys.contains(k)) << k;
    for (const Switch &s : Switches)
        EXPECT_EQ(keys.value(s.key), "false") << s.key;
    EXPECT_EQ(keys.value("PreRecordTime"), "0");
    EXPECT_EQ(FancyMessageBox::Instance()->text(), "Success!");

    // Each box reaches its own key: one box on at a time.
    for (const Switch &on : Switches) {
        // Comparing addresses works because both loops take references into the same table. Each
        // of the 18 passes checks all 18 keys, so two boxes with swapped keys or one shared key
        // fail here, which the all-false check above could not show.
        for (const Switch &s : Switches)
            (form->*s.box)->setChecked(&s == &on);
        form->toolButtonApply->click();
        keys = storedKeys();
        for (const Switch &s : Switches)
            EXPECT_EQ(keys.value(s.key), &s == &on ? "true" : "false") << on.key << " on, " << s.key;
    }
}

TEST_F(AlarmConfigPageTest, AShowReloadsTheStoredValuesAndHiddenOnesPassThrough)
{
    CMainIni::setAlarmSoundFD(true);
    CMainIni::setPreRecordTime(30); // outside the field's validator
    page->show();
    EXPECT_TRUE(form->checkBoxEnableFDSound->isChecked());
    // Two edits that are never applied: the hide and show must drop both, bringing the first box
    // back to true and the second to false.
    form->checkBoxEnableFDSound->setChecked(false);
    form->checkBoxEnableDiskFull->setChecked(true);
    page->hide();
    page->show();
    EXPECT_TRUE(form->checkBoxEnableFDSound->isChecked());
    EXPECT_FALSE(form->checkBoxEnableDiskFull->isChecked());
    // isVisible is also false for the children of a hidden page, so these checks say something
    // only while the page is shown.
    EXPECT_FALSE(form->widgetAlarmRecord->isVisible());
    EXPECT_FALSE(form->LinkFrame->isVisible());
    EXPECT_FALSE(form->toolButtonBrowseMotion->isVisible());

    // Apply must write back the 30 it loaded, neither clamped nor emptied.
    form->toolButtonApply->click();
    EXPECT_EQ(storedKeys().value("PreRecordTime"), "30");
    EXPECT_EQ(storedKeys().value("SoundFD"), "true");
}

TEST_F(AlarmConfigPageTest, TheFacadeFollowsAnAppliedTypeSwitchAtOnce)
{
    facadetest::SignalRecorder recorder;
    recorder.watch(facade(), &CGlobalLogic::alarmInfo, "alarmInfo");
    const int when = int(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)).toSecsSinceEpoch());
    const struct
    {
        bool motionOn;
        int delivered;
    } steps[] = {{true, 1}, {false, 0}, {true, 1}};
    page->show();
    // On, off and on again with the same page and facade: the switch has to work both ways without
    // a restart.
    for (const auto &step : steps) {
        form->checkBoxEnableMotionDetect->setChecked(step.motionOn);
        form->toolButtonApply->click();
        // Empties the recorder after Apply, so the count below covers only the alarm raised next.
        recorder.take();
        script().raise(8, 2, 7, 0, when, 0);
        settle();
        const auto got = recorder.take();
        int alarms = 0;
        for (const auto &s : got)
            alarms += s.name == "alarmInfo";
        EXPECT_EQ(alarms, step.delivered) << (step.motionOn ? "on" : "off");
    }
}

TEST_F(AlarmConfigPageTest, EachRowPlaysItsOwnFileThroughOneKeptSound)
{
    page->show();
    form->toolButtonPlayMDSound->click();
    form->toolButtonPlayMDSound->click();
    form->toolButtonPlayDESound->click();
    // Three clicks but two sounds: the second motion click plays the kept one again, hence its 2
    // plays. The assertion stops the test here, as the next lines index both entries.
    ASSERT_EQ(sounds().size(), 2);
    EXPECT_EQ(sounds()[0]->path, "/opt/torvin/sound/en_us/motion.wav");
    EXPECT_EQ(sounds()[0]->plays, 2);
    EXPECT_EQ(sounds()[1]->path, "/opt/torvin/sound/en_us/diskerror.wav");
    EXPECT_EQ(tab->rowSound(0), sounds()[0]);
    EXPECT_EQ(page->findChild<QTabWidget *>()->tabText(0), "Global Config");
}

} // namespace
