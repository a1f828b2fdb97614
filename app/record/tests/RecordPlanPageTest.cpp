// The recording-plan page's header over the real facade: the run status
// Selvane leaves in config.ini, its start through the process seam with the
// password handed over in a private file, and its stop request.
#include "RecordFleet.h"

#include "AppPaths.h"
#include "CRunStatus.h"
#include "CSelvaneDeviceSetWidget.h"
#include "CSelvaneDiskSetWidget.h"
#include "CSelvaneHandover.h"
#include "CSelvaneTimeSetWidget.h"
#include "CSelvaneVersionWidget.h"
#include "CSelvaneWidget.h"
#include "CSingleInstance.h"
#include "CSkinManager.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTabWidget>
#include <QTest>
#include <QTextStream>
#include <QToolButton>

namespace {

QString configIni()
{
    return AppPaths::inDataRoot(QStringLiteral("config.ini"));
}

class RecordPlanPage : public RecordFleet
{
protected:
    // The order counts: the base brings up the facade, the starter replaces the real process
    // start, and the status is set to a known value, all before the page is built and begins to
    // poll.
    void SetUp() override
    {
        RecordFleet::SetUp();
        // Nothing is launched. The call is noted, and startWorks is what the page is told about
        // its success.
        CSelvaneWidget::setStarter([this](const QString &program, const QStringList &args) {
            started << program;
            startArgs = args;
            return startWorks;
        });
        CRunStatus(configIni()).reset(CRunStatus::Exited);
        page = std::make_unique<CSelvaneWidget>();
        page->resize(1280, 800);
        page->show();
    }
    // The page goes before its starter is taken away. Handover files that no test took are then
    // removed, so no password stays on disk and the next test finds none.
    void TearDown() override
    {
        page.reset();
        CSelvaneWidget::setStarter(nullptr);
        for (const QString &name : QDir(AppPaths::dataRoot()).entryList({"Selvane-*.handover"}))
            QFile::remove(AppPaths::inDataRoot(name));
        RecordFleet::TearDown();
    }
    // The page polls the file, so a new status shows up only after a while. Up to 3 seconds are
    // allowed.
    bool waitForRunText(const QString &text)
    {
        return SimulatedGrid::waitFor([&] { return page->runLabel()->text() == text; }, 3000);
    }

    std::unique_ptr<CSelvaneWidget> page;
    QStringList started;
    QStringList startArgs;
    // Set to false before the click to play a start that fails.
    bool startWorks = true;
};

// The stored number counts only while the instance lock is held: 5 with the lock shows as running,
// 5 without it as not started. With 7 the plan is free again even though the lock is still held.
TEST_F(RecordPlanPage, RunStatusGivesTheRunTextTheButtonsPictureAndTheTabsLock)
{
    CSkinManager::loadSkin(); // the dot's pictures
    const struct
    {
        int value;
        bool selvaneAlive; // its instance lock is held
        const char *text;
        bool running;
    } cases[] = {
        {0, false, "Run status is not started", false},
        {2, true, "Run status logging in", true},
        {3, true, "Run status login failed", true},
        {4, true, "Run status is running(no power)", true},
        {5, true, "Run status is running", true},
        {7, true, "Run status has stopped", false},
        // Left behind by a Selvane that died: nothing runs, the plan is free.
        {5, false, "Run status is not started", false},
        {4, false, "Run status is not started", false},
    };
    for (const auto &c : cases) {
        CSingleInstance lock{QLatin1String(CSelvaneHandover::AppName)};
        if (c.selvaneAlive) {
            // Held by the test itself, it makes the page see a live Selvane.
            ASSERT_TRUE(lock.tryAcquire());
        }
        CRunStatus(configIni()).reset(c.value);
        EXPECT_TRUE(waitForRunText(QLatin1String(c.text)))
            << c.value << " shows " << page->runLabel()->text().toStdString();
        // A plain wait of 120 ms, so that the style and the tabs are checked a little after the
        // text has changed.
        SimulatedGrid::waitFor([] { return false; }, 120);
        EXPECT_EQ(page->isRunningStyle(), c.running) << c.value;
        EXPECT_EQ(page->tabs()->isEnabled(), !c.running) << c.value;
        EXPECT_EQ(page->deviceSet()->isEnabled(), !c.running) << c.value;
        EXPECT_EQ(page->timeSet()->isEnabled(), !c.running) << c.value;
        // The dot shows the state in every state of the button, the pointer
        // resting on it after the click included.
        const QString own = c.running ? "Status_On.png" : "Status_Off.png";
        const QString other = c.running ? "Status_Off.png" : "Status_On.png";
        EXPECT_TRUE(page->statusButton()->styleSheet().contains(own)) << c.value;
        EXPECT_FALSE(page->statusButton()->styleSheet().contains(other)) << c.value;
        QTest::mouseMove(page->statusButton());
        const QImage dot = page->statusButton()->grab().toImage();
        const QColor centre = dot.pixelColor(dot.width() / 2, dot.height() / 2);
        // The dot counts as green when green leads red by more than 60. When nothing runs the same
        // test must fail, so both pictures are told apart by one comparison.
        EXPECT_EQ(centre.green() > centre.red() + 60, c.running)
            << c.value << ": " << centre.name().toStdString() << " under the pointer";
    }
}

TEST_F(RecordPlanPage, MissingFileReadsAsNotStarted)
{
    QFile::remove(configIni());
    EXPECT_TRUE(waitForRunText("Run status is not started"));
    EXPECT_TRUE(page->tabs()->isEnabled());
}

TEST_F(RecordPlanPage, StartHandsTheUserNameOnTheCommandLineAndThePasswordInAPrivateFile)
{
    // The same button starts and stops, so the page must have settled on "not started" before the
    // click.
    ASSERT_TRUE(waitForRunText("Run status is not started"));
    Halvo_UserInfo user{};
    ASSERT_GT(facade->getLoginedUser(&user), 0);
    const QString password = FixedText::read(user.Password);
    // Every string contains the empty one, so with an empty password the search through the
    // arguments below would prove nothing.
    ASSERT_FALSE(password.isEmpty());

    page->statusButton()->click();
    ASSERT_EQ(started.size(), 1);
    EXPECT_EQ(started.first(), AppPaths::inAppDir("Selvane"));
    ASSERT_EQ(startArgs.size(), 3) << startArgs.join(' ').toStdString();
    EXPECT_EQ(startArgs.at(0), FixedText::read(user.Name));
    EXPECT_EQ(startArgs.at(1), "--password-file");
    for (const QString &arg : startArgs)
        EXPECT_FALSE(arg.contains(password)) << arg.toStdString();
    // The file Selvane reads: private to the user, holding the password.
    QFile handover(AppPaths::inDataRoot(startArgs.at(2)));
    // The mask leaves only the group's and others' read and write bits, and not one of them may be
    // set.
    EXPECT_EQ(handover.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
    QString taken;
    // The third argument is a file name within the data folder, and it is passed on just as
    // Selvane would receive it.
    ASSERT_TRUE(CSelvaneHandover::takePassword(startArgs.at(2), taken));
    EXPECT_EQ(taken, password);
    // config.ini still holds 0: the next poll shows Selvane as not started.
    EXPECT_TRUE(SimulatedGrid::waitFor([&] { return !page->isRunningStyle(); }, 2000));
    EXPECT_EQ(CRunStatus(configIni()).read(-1), 0);
}

// The starter is called once and answers false. No process will come to take the password, so the
// page has to remove the file itself.
TEST_F(RecordPlanPage, AFailedStartLeavesNoPasswordFileBehind)
{
    startWorks = false;
    ASSERT_TRUE(waitForRunText("Run status is not started"));
    page->statusButton()->click();
    ASSERT_EQ(started.size(), 1);
    EXPECT_TRUE(QDir(AppPaths::dataRoot()).entryList({"Selvane-*.handover"}).isEmpty());
}

TEST_F(RecordPlanPage, StopWritesSevenAndAsksAgainWhenSelvanesStartOverwritesIt)
{
    // Held for most of the test, because without the lock a status of Running would be shown as
    // not started.
    CSingleInstance lock{QLatin1String(CSelvaneHandover::AppName)};
    ASSERT_TRUE(lock.tryAcquire());
    CRunStatus(configIni()).reset(CRunStatus::Running);
    ASSERT_TRUE(waitForRunText("Run status is running"));
    // The style may follow the text a little later, and the click is meant to be a stop, not a
    // start.
    SimulatedGrid::waitFor([&] { return page->isRunningStyle(); }, 1000);

    page->statusButton()->click();
    EXPECT_TRUE(started.isEmpty());
    EXPECT_EQ(CRunStatus(configIni()).read(-1), CRunStatus::StopRequest);
    EXPECT_TRUE(waitForRunText("Run status has stopped"));

    // A Selvane still starting writes its first status over the request.
    CRunStatus(configIni()).reset(CRunStatus::Starting);
    EXPECT_TRUE(
        SimulatedGrid::waitFor([] { return CRunStatus(configIni()).read(-1) == CRunStatus::StopRequest; }, 2000))
        << "the stop request is written again";

    // Once Selvane has gone, nothing is asked any more.
    lock.release();
    CRunStatus(configIni()).reset(CRunStatus::Exited);
    ASSERT_TRUE(waitForRunText("Run status is not started"));
    // Gives a late repeat of the stop request 300 ms to show itself before the file is read.
    SimulatedGrid::waitFor([] { return false; }, 300);
    EXPECT_EQ(CRunStatus(configIni()).read(-1), CRunStatus::Exited);
}

// The wait lets polling get under way, so the page is deleted while it is in use. Its destructor
// has to return in under a second.
TEST_F(RecordPlanPage, DeletingThePageReturnsWithinThePollsBound)
{
    SimulatedGrid::waitFor([] { return false; }, 200);
    QElapsedTimer timer;
    timer.start();
    page.reset();
    EXPECT_LT(timer.elapsed(), 1000);
}

// Runs without the fixture, since the tab needs only a file path. A missing file gives empty
// labels, while the 36 channels appear in both cases and so do not come from the file.
TEST(RecordPlanVersion, ShowsSelvanesNameAndVersionAsTheVersionFileHoldsThem)
{
    QTemporaryDir dir;
    const QString withGroup = dir.filePath("with.txt");
    QFile file(withGroup);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[SelvaneInfo]\nappname=Selvane Recorder\nversion=1.2.0.5\n");
    // Closing writes out the buffered text, which the tab must find when it is built.
    file.close();
    const struct
    {
        QString path;
        const char *name;
        const char *version;
    } cases[] = {{withGroup, "Selvane Recorder", "1.2.0.5"}, {dir.filePath("missing.txt"), "", ""}};
    for (const auto &c : cases) {
        CSelvaneVersionWidget tab(c.path, nullptr);
        // The labels are found by object name, so renaming one in the widget makes findChild()
        // return null here.
        EXPECT_EQ(tab.findChild<QLabel *>("labelName2")->text(), c.name);
        EXPECT_EQ(tab.findChild<QLabel *>("labelVersion2")->text(), c.version);
        EXPECT_EQ(tab.findChild<QLabel *>("labelMaxSupportChannels2")->text(), "36");
    }
}

} // namespace
