// The drives both recording pages offer, the plan's "Disk Set" tab and the
// local record settings page, over temporary folders with the space a test
// gives them and the real library.
#include "RecordFleet.h"

#include "CRecordSettings.h"
#include "CSelvaneDiskSetWidget.h"
#include "IniFile.h"
#include "UserFolders.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QMovie>
#include <QMutex>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>

#include <algorithm>

namespace {

// A function, not a constant, so the path is asked for at each call instead of being fixed before
// the fixture has set up the logged-in user.
QString userIni()
{
    return CMainIni::userSettingsPath();
}

// A key of a settings file as Python's configparser reads it.
QString pythonRead(const QString &file, const QString &group, const QString &key)
{
    // With optionxform=str the parser keeps the case of keys, which it would otherwise lower, and
    // with interpolation=None a percent sign is plain text. A missing file, section or key all
    // print "<missing>", while an empty value gives an empty string, so tests can tell "never
    // written" from "written empty". Needs python3 on the path.
    return RecordFleet::run("python3", {"-c",
                                        "import configparser,sys\n"
                                        "c=configparser.ConfigParser(interpolation=None)\n"
                                        "c.optionxform=str\n"
                                        "c.read(sys.argv[1])\n"
                                        "print(c.get(sys.argv[2],sys.argv[3],fallback='<missing>'))",
                                        file, group, key});
}

// The windows of the schedules the library was handed, in call order (the
// page's worker calls it).
QMutex g_sentMutex;
// Guarded by g_sentMutex. It outlives a single test, so a test that fills it also has to empty it.
QList<Halvo_SelvaneInfo> g_sent;

void countingApi(HalvoApi &api)
{
    // The table takes plain function pointers, so the lambda captures nothing and reports through
    // the globals. The record is copied because the pointer belongs to the caller.
    api.SetSelvane = [](const Halvo_SelvaneInfo *info) {
        if (info) {
            QMutexLocker lock(&g_sentMutex);
            g_sent << *info;
        }
        // The lock is already released here, so the mutex is not held during the library's own
        // work. The call still goes through, so plans are really stored and can be read back.
        return Halvo_Client_SetSelvane(info);
    };
}

class DiskSet : public RecordFleet
{
protected:
    // The tab goes first, while the key store and the message box, volume and space hooks it works
    // with are still in place. The empty store then undoes what a test may have set, since that
    // setting is static and would reach the next test.
    void TearDown() override
    {
        tab.reset();
        CSelvaneDiskSetWidget::setKeyStore({});
        RecordFleet::TearDown();
    }
    void showTab()
    {
        // The new tab is built before the assignment deletes the old one, so two exist for a
        // moment when a test calls this in a loop.
        tab = std::make_unique<CSelvaneDiskSetWidget>();
        tab->show();
    }
    QStringList row(int r) const
    {
        QStringList cells;
        // Column 0 holds the check box, so the texts start at 1: drive, total, used, free and the
        // free share in percent.
        for (int c = 1; c < 6; ++c)
            cells << tab->model()->item(r, c)->text();
        return cells;
    }
    // Null until showTab() is called, so a test has to show the tab before it uses row() or a box.
    std::unique_ptr<CSelvaneDiskSetWidget> tab;
};

// Four folders go in and three rows come out. Being offered depends on whether the test folder can
// be made, not on whether the space is known.
TEST_F(DiskSet, OffersTheFoldersThatTakeATestFolderWithTheirCapacities)
{
    const QString big = addDrive("big", 931, 200);
    const QString empty = addDrive("empty", 0, 0);
    const QString taken = addDrive("taken", 100, 50);
    QDir(taken).mkdir("snvrtest"); // left from earlier: proves nothing
    const QString unread = addDrive("unread", 1, 1);
    // addDrive() returns the path with its closing slash, which is also the key of spaceGB.
    // Without the entry the space source answers false, and the drive is still listed, with zeros.
    spaceGB.erase(unread);
    showTab();
    ASSERT_EQ(tab->model()->rowCount(), 3);
    // Used is 931 - 200 = 731, and the free share is 200 * 100 / 931 = 21.48, cut to 21.
    EXPECT_EQ(row(0), QStringList({big, "931", "731", "200", "21"}));
    EXPECT_EQ(row(1), QStringList({empty, "0", "0", "0", "0"})) << "a total of 0 divides nothing";
    EXPECT_EQ(row(2), QStringList({unread, "0", "0", "0", "0"}));
    EXPECT_TRUE(QDir(big).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty()) << "the test folder is gone";
}

// Four keys are read by a foreign parser, which proves their names and text form in the file. The
// drive list goes through CMainIni's getter.
TEST_F(DiskSet, OkWritesTheFiveKeysThatComeBackAtTheNextShowing)
{
    const QString d = addDrive("d", 500, 300);
    const QString e = addDrive("e", 500, 300);
    // The third drive stays unticked, to show that the saved list holds the ticked drives and not
    // simply those offered.
    addDrive("f", 500, 300);
    showTab();
    tab->reserveBox()->setValue(7);
    tab->packetBox()->setValue(30);
    tab->overwriteBox()->setChecked(false);
    tab->alarmBox()->setValue(20);
    tab->model()->item(0, 0)->setCheckState(Qt::Checked);
    tab->model()->item(1, 0)->setCheckState(Qt::Checked);
    tab->okButton()->click();
    EXPECT_EQ(toast(), "Save Success");
    // No question comes up, because a reserve of 7 fits easily into the 300 GB free.
    EXPECT_TRUE(asked.isEmpty());
    const struct
    {
        const char *key;
        QString value;
    } keys[] = {
        {"DiskReserveSpace", "7"}, {"FilePacketTime", "30"}, {"OverWrite", "false"}, {"AlarmRecordDelayTime", "20"}};
    for (const auto &k : keys)
        EXPECT_EQ(pythonRead(userIni(), "Selvane", k.key), k.value) << k.key;
    // Drives are joined by a comma in row order, each with its closing slash.
    EXPECT_EQ(CMainIni::getSelvaneDiskNo(), d + "," + e);

    // The same widget is hidden and shown again, so the checks below run after its show handling
    // and not on a newly built tab.
    tab->hide();
    tab->show();
    EXPECT_EQ(tab->reserveBox()->value(), 7);
    EXPECT_EQ(tab->packetBox()->value(), 30);
    EXPECT_FALSE(tab->overwriteBox()->isChecked());
    EXPECT_EQ(tab->alarmBox()->value(), 20);
    const Qt::CheckState expected[] = {Qt::Checked, Qt::Checked, Qt::Unchecked};
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(tab->model()->item(r, 0)->checkState(), expected[r]) << r;
}

// Each value lies just one step outside its range: 9 and 61 around 10 to 60, 9 and 121 around 10
// to 120.
TEST_F(DiskSet, ValuesOutsideTheRangesAreRefused)
{
    addDrive("d", 500, 300);
    showTab();
    const struct
    {
        QSpinBox *box;
        int value;
        const char *toast;
    } cases[] = {
        {tab->packetBox(), 9, "The packet time must be more than 10 and less than 60 minutes"},
        {tab->packetBox(), 61, "The packet time must be more than 10 and less than 60 minutes"},
        {tab->alarmBox(), 9, "The alarm record delay time must be more than 10 and less than 120 seconds"},
        {tab->alarmBox(), 121, "The alarm record delay time must be more than 10 and less than 120 seconds"},
    };
    for (const auto &c : cases) {
        // A new showing starts each case, so that the 61 typed in the second case does not decide
        // the toast of the alarm cases.
        tab->hide();
        tab->show();
        // A spin box pulls a value into its own range, so 9 would never reach the OK handler
        // unless the range is widened first.
        c.box->setRange(0, 1000);
        c.box->setValue(c.value);
        clearToast();
        tab->okButton()->click();
        EXPECT_EQ(toast(), c.toast) << c.value;
        // The packet key is looked up in the alarm cases too: a bad alarm delay must stop the
        // whole save, not just its own key.
        EXPECT_EQ(pythonRead(userIni(), "Selvane", "FilePacketTime"), "<missing>") << c.value;
    }
}

// The reserve is measured against free space, not the total: 500 is below the drive's 600 but not
// below its 500 free, so the question comes. With no drive at all it comes as well. Answer 0 saves
// and answer 1 leaves the file untouched.
TEST_F(DiskSet, AReserveNoDriveHasRoomForAsksFirst)
{
    const struct
    {
        bool withDrive;
        int answer;
        bool saved;
    } cases[] = {{true, 1, false}, {true, 0, true}, {false, 0, true}};
    for (const auto &c : cases) {
        // The file and the drive list are cleared for each case, otherwise the 500 saved by the
        // second case would still be there for the third.
        QFile::remove(userIni());
        driveList.clear();
        CMainIni::setRecordDiskFolders(QString());
        if (c.withDrive)
            addDrive(QStringLiteral("small%1").arg(c.answer), 600, 500);
        showTab();
        tab->reserveBox()->setValue(500);
        asked.clear();
        clearToast();
        // The message box hook returns this number in place of a click, so it must be set before
        // OK is pressed.
        answer = c.answer;
        tab->okButton()->click();
        EXPECT_EQ(asked, QStringList({"The space is more than every disk space!Sure to Save?"}));
        EXPECT_EQ(pythonRead(userIni(), "Selvane", "DiskReserveSpace"), c.saved ? "500" : "<missing>");
        EXPECT_EQ(toast(), c.saved ? "Save Success" : "");
    }
}

// OK is judged by reading the keys back after the write. Each case spoils one key between write
// and read, so every key has to take part in the comparison.
TEST_F(DiskSet, AValueTheStoreDoesNotGiveBackIsASaveFailure)
{
    const QString d = addDrive("d", 500, 300);
    using Keys = CSelvaneDiskSetWidget::Keys;
    const struct
    {
        const char *name;
        void (*lose)(Keys &); // what the store makes of the written values
        const char *toast;
    } cases[] = {
        {"kept as written", [](Keys &) {}, "Save Success"},
        {"reserve", [](Keys &k) { k.reserve = 0; }, "Save Failed"},
        {"packet time", [](Keys &k) { k.packet = 0; }, "Save Failed"},
        {"overwrite", [](Keys &k) { k.overwrite = !k.overwrite; }, "Save Failed"},
        {"alarm delay", [](Keys &k) { k.alarm = 0; }, "Save Failed"},
        {"drives", [](Keys &k) { k.diskNo.clear(); }, "Save Failed"},
    };
    for (const auto &c : cases) {
        // These are the values the tab reads at its showing. They differ from the ones typed
        // below, so a write that never happened would not pass for a good one.
        Keys kept;
        kept.reserve = 5;
        kept.packet = 10;
        kept.alarm = 10;
        CSelvaneDiskSetWidget::KeyStore store;
        // Both lambdas hold `kept` by reference, and this one holds the case too, so the store may
        // be used only within this turn of the loop.
        store.write = [&](const Keys &k) {
            kept = k;
            c.lose(kept);
        };
        store.read = [&] { return kept; };
        CSelvaneDiskSetWidget::setKeyStore(store);
        showTab();
        tab->reserveBox()->setValue(7);
        tab->packetBox()->setValue(30);
        tab->overwriteBox()->setChecked(true);
        tab->alarmBox()->setValue(20);
        tab->model()->item(0, 0)->setCheckState(Qt::Checked);
        clearToast();
        tab->okButton()->click();
        EXPECT_EQ(toast(), c.toast) << c.name;
        if (QString(c.toast) == QLatin1String("Save Success")) {
            // Checked in the good case only, since the "drives" case empties this very field.
            EXPECT_EQ(kept.diskNo, d) << "the ticked drive reached the store";
        }
        // The tab must go before `kept` does, as its store still refers to it. The next turn or
        // TearDown() replaces the store itself.
        tab.reset();
    }
    EXPECT_EQ(pythonRead(userIni(), "Selvane", "DiskReserveSpace"), "<missing>") << "only the store was written";
}

// The root drive shows its figures but its row is disabled. A stored choice of it is ignored at
// the showing, and the next save removes it from the list.
TEST_F(DiskSet, TheSystemDriveIsOfferedButCannotBeChosen)
{
    // The tab proves a drive by making a folder in it, and for / that normally takes root rights.
    // Without them the row would not appear and the test could not say anything.
    if (!QFileInfo(QStringLiteral("/")).isWritable())
        GTEST_SKIP() << "the test folder cannot be made in / by this user";
    // Replaces the fixture's empty volume list. The volumes come before the folders of the
    // settings, so / is row 0 and d is row 1.
    RecordDrives::setVolumeSource([] { return QStringList{QStringLiteral("/")}; });
    spaceGB["/"] = {100, 40};
    const QString d = addDrive("d", 500, 300);
    CMainIni::setSelvaneDiskNo("/," + d); // as a hand-edited file might hold
    showTab();
    ASSERT_EQ(tab->model()->rowCount(), 2);
    // Used is 100 - 40 = 60, and 40 of 100 is 40 percent.
    EXPECT_EQ(row(0), QStringList({"/", "100", "60", "40", "40"}));
    const QStandardItem *root = tab->model()->item(0, 0);
    EXPECT_FALSE(root->isEnabled());
    EXPECT_EQ(root->checkState(), Qt::Unchecked) << "stored, but never chosen";
    EXPECT_TRUE(tab->model()->item(1, 0)->isEnabled());
    EXPECT_EQ(tab->model()->item(1, 0)->checkState(), Qt::Checked);
    tab->reserveBox()->setValue(7);
    tab->okButton()->click();
    EXPECT_EQ(toast(), "Save Success");
    EXPECT_EQ(CMainIni::getSelvaneDiskNo(), d) << "the system drive is dropped from the saved list";
    EXPECT_FALSE(QFileInfo::exists("/snvrtest")) << "the test folder is removed again";
}

class RecordSettingsPage : public RecordFleet
{
protected:
    // A save runs on a worker, so up to 5 seconds are given for it to end before the page and then
    // the facade go away. The page is null in a test that builds its own.
    void TearDown() override
    {
        if (page)
            SimulatedGrid::waitFor([&] { return !page->isSaving(); }, 5000);
        page.reset();
        RecordFleet::TearDown();
    }
    void showPage()
    {
        page = std::make_unique<CRecordSettings>();
        page->resize(1100, 700);
        page->show();
    }
    void setSpan(QTime from, QTime to)
    {
        page->startEdit()->setTime(from);
        page->endEdit()->setTime(to);
    }
    // Apply, and wait for the page to be enabled again.
    void apply()
    {
        // The old toast is cleared first, so the text read afterwards belongs to this click.
        clearToast();
        page->applyButton()->click();
        // ASSERT leaves only this helper and not the calling test, which goes on with its own
        // checks after a timeout.
        ASSERT_TRUE(SimulatedGrid::waitFor([&] { return !page->isSaving() && page->isEnabled(); }, 10000));
        // The condition never holds, so this is a plain wait of 50 ms for what follows the end of
        // the save.
        SimulatedGrid::waitFor([] { return false; }, 50);
    }
    // The library's answer is kept in lastGet: 1 when the window has a plan, -1 when it has none.
    // The record starts zeroed, so lastGet is what tells a missing plan from an empty one, and the
    // next call overwrites it.
    Halvo_SelvaneInfo plan(int window)
    {
        Halvo_SelvaneInfo p{};
        lastGet = facade->getSelvane(window, &p);
        return p;
    }
    Halvo_RecordSettings settings()
    {
        Halvo_RecordSettings s{};
        facade->getRecordSettings(&s);
        return s;
    }
    std::unique_ptr<CRecordSettings> page;
    int lastGet = 0;
};

// The first case runs without the four keys and shows the built-in limits, the second with all of
// them written. The order matters, because the written keys stay in the file.
TEST_F(RecordSettingsPage, TheLimitsComeFromTheUsersSettingsFile)
{
    const struct
    {
        bool write;
        const char *leave;
        const char *package;
        int minLeave, maxLeave, minPackage, maxPackage;
    } cases[] = {{false, "5000-5000000(MB)", "5-120(minute)", 5000, 5000000, 5, 120},
                 {true, "1000-20000(MB)", "10-30(minute)", 1000, 20000, 10, 30}};
    for (const auto &c : cases) {
        if (c.write) {
            IniFile ini(userIni());
            ini.setValue("Record/MinLeaveSpace", 1000);
            ini.setValue("Record/MaxLeaveSpace", 20000);
            ini.setValue("Record/MinPackageTime", 10);
            ini.setValue("Record/MaxPackageTime", 30);
        }
        // This local page hides the fixture's member, which stays null. It is built after the keys
        // are written, so it has to pick up the limits as it is made.
        CRecordSettings page;
        EXPECT_EQ(page.leaveSpaceRange()->text(), c.leave);
        EXPECT_EQ(page.packageTimeRange()->text(), c.package);
        EXPECT_EQ(page.leaveSpaceBox()->minimum(), c.minLeave);
        EXPECT_EQ(page.leaveSpaceBox()->maximum(), c.maxLeave);
        EXPECT_EQ(page.packageTimeBox()->minimum(), c.minPackage);
        EXPECT_EQ(page.packageTimeBox()->maximum(), c.maxPackage);
        EXPECT_EQ(page.packageTimeBox()->singleStep(), 5);
    }
}

TEST_F(RecordSettingsPage, OnceReadTheDrivesTakeTheOperatorsClicks)
{
    const QString d = addDrive("d", 100, 50);
    showPage();
    // The click below goes through the native window, which has to be on screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    EXPECT_FALSE(page->overlay()->isVisible()) << "the read is over: no loading overlay";
    EXPECT_EQ(page->spinnerMovie()->state(), QMovie::NotRunning);
    QCheckBox *box = page->driveBoxes().value(d);
    // value() gives null for a drive without a box, so the pointer is tested before it is used.
    ASSERT_TRUE(box && box->isVisible());
    ASSERT_FALSE(box->isChecked());
    // Clicked on the page's window where the box is, so whatever lies on top takes the click.
    const QPoint at = box->mapTo(page.get(), QPoint(8, box->height() / 2));
    QTest::mouseClick(page->windowHandle(), Qt::LeftButton, {}, at);
    EXPECT_TRUE(box->isChecked());
}

// The windows checked are the first, the second, one in the middle and the last of the 256.
TEST_F(RecordSettingsPage, ApplyToAllGivesEveryWindowThePlanAndTheLibraryTheDrives)
{
    const QString d = addDrive("d", 100, 50);
    showPage();
    ASSERT_EQ(page->windowBox()->currentData().toInt(), -1) << "the page opens on All";
    page->driveBoxes().value(d)->setChecked(true);
    page->leaveSpaceBox()->setValue(6000);
    page->packageTimeBox()->setValue(30);
    page->overwriteButton()->setChecked(true);
    page->enableBox()->setChecked(true);
    // In seconds of the day the start is 3600 and the end is 2 * 3600 + 30 * 60 + 15 = 9015.
    setSpan(QTime(1, 0, 0), QTime(2, 30, 15));
    apply();
    EXPECT_EQ(toast(), "Success!");
    for (int w : {0, 1, 100, 255}) {
        const Halvo_SelvaneInfo p = plan(w);
        EXPECT_EQ(lastGet, 1) << w;
        EXPECT_EQ(p.Wnd, w);
        EXPECT_EQ(p.Enable, 1) << w;
        EXPECT_EQ(p.Begin, 3600) << w;
        EXPECT_EQ(p.End, 9015) << w << " keeps its seconds";
        EXPECT_EQ(p.bDaysWeek, 1) << w;
    }
    const Halvo_RecordSettings s = settings();
    EXPECT_EQ(s.LeaveSpace, 6000);
    EXPECT_EQ(s.PackageTime, 30);
    EXPECT_EQ(s.IsCover, 1);
    // A hard stop, since the next line reads the first drive and needs one to be there.
    ASSERT_EQ(s.DiskCount, 1);
    EXPECT_EQ(FixedText::read(s.Disks[0]), d);

    // The next showing reads it all back.
    page->hide();
    page->show();
    EXPECT_TRUE(page->driveBoxes().value(d)->isChecked());
    EXPECT_EQ(page->leaveSpaceBox()->value(), 6000);
    EXPECT_TRUE(page->enableBox()->isChecked());
    EXPECT_EQ(page->endEdit()->time(), QTime(2, 30, 15));
}

TEST_F(RecordSettingsPage, OneWindowsApplyGoesToTheWindowNumberedOneLess)
{
    showPage();
    // Entry 0 is "All", so the entry at position n stands for the window numbered n - 1.
    page->windowBox()->setCurrentIndex(5); // window "5", index 4
    page->enableBox()->setChecked(true);
    setSpan(QTime(8, 0, 0), QTime(9, 0, 0));
    apply();
    EXPECT_EQ(toast(), "Success!");
    EXPECT_EQ(plan(4).Begin, 8 * 3600);
    EXPECT_EQ(plan(4).Enable, 1);
    // "All" was only shown, never applied: window 0 gets nothing.
    plan(0);
    EXPECT_EQ(lastGet, -1);
}

// The free gigabytes must exceed the reserve in MB div 1024. For 11264 that is 11, and the 11 free
// on e are not more. For 10240 it is 10, against the 5 free on d. Wrong times are told in a
// message box, lack of space in a toast.
TEST_F(RecordSettingsPage, RefusedAppliesSendNothing)
{
    const QString d = addDrive("d", 100, 5);
    const QString e = addDrive("e", 100, 11);
    showPage();
    const struct
    {
        const char *name;
        int reserve;
        QString drive;
        QTime from, to;
        QString question; // information box
        QString toast;
    } cases[] = {
        {"equal times", 5000, QString(), QTime(8, 0), QTime(8, 0),
         "the start time is larger than or equal to the end time,please select the right time!", ""},
        {"start after end", 5000, QString(), QTime(9, 0), QTime(8, 0),
         "the start time is larger than or equal to the end time,please select the right time!", ""},
        {"11 GB for 11 GB plus 1", 11264, e, QTime(0, 0), QTime(23, 59, 59), "",
         "disk " + e + " was not enough free space, the free space must be more than 5GB"},
        {"11 GB for 10 GB plus 1", 10240, d, QTime(0, 0), QTime(23, 59, 59), "",
         "disk " + d + " was not enough free space, the free space must be more than 5GB"},
    };
    // Taken before the first refusal, as the state each case must leave in place.
    const Halvo_RecordSettings before = settings();
    for (const auto &c : cases) {
        asked.clear();
        // The boxes keep their ticks between cases, so all are cleared first and only the case's
        // own drive is judged.
        for (QCheckBox *box : page->driveBoxes())
            box->setChecked(false);
        if (!c.drive.isEmpty())
            page->driveBoxes().value(c.drive)->setChecked(true);
        page->leaveSpaceBox()->setValue(c.reserve);
        setSpan(c.from, c.to);
        apply();
        EXPECT_EQ(asked, c.question.isEmpty() ? QStringList() : QStringList{c.question}) << c.name;
        EXPECT_EQ(toast(), c.toast) << c.name;
        EXPECT_EQ(settings().LeaveSpace, before.LeaveSpace) << c.name;
        // Called for its side effect on lastGet: the plan must be held back along with the storage
        // settings.
        plan(0);
        EXPECT_EQ(lastGet, -1) << c.name;
    }
    // 5 GB free is enough for the smallest reserve (5000 div 1024 = 4).
    page->driveBoxes().value(e)->setChecked(false);
    page->driveBoxes().value(d)->setChecked(true);
    page->leaveSpaceBox()->setValue(5000);
    // The span is still the full day of the last case, so the drive and the reserve alone decide
    // here.
    apply();
    EXPECT_EQ(toast(), "Success!");
}

// The settings applied first all differ from the defaults, so each check after the reset shows a
// real change.
TEST_F(RecordSettingsPage, RestoreDefaultClearsThePlansAndTheStorageAfterYes)
{
    const QString d = addDrive("d", 100, 50);
    showPage();
    page->driveBoxes().value(d)->setChecked(true);
    page->stopButton()->setChecked(true);
    page->leaveSpaceBox()->setValue(8000);
    page->packageTimeBox()->setValue(20);
    page->enableBox()->setChecked(true);
    setSpan(QTime(1, 0), QTime(2, 0));
    apply();
    ASSERT_EQ(toast(), "Success!");

    answer = 1; // "No"
    page->defaultButton()->click();
    EXPECT_EQ(asked, QStringList({"Do you want to delete the record plan?"}));
    // After "No" the click must not even start a save, so this is checked at once without waiting.
    EXPECT_FALSE(page->isSaving());
    EXPECT_EQ(settings().LeaveSpace, 8000);

    answer = 0;
    clearToast();
    page->defaultButton()->click();
    // The same wait as in apply(), which cannot be used because it presses the other button.
    ASSERT_TRUE(SimulatedGrid::waitFor([&] { return !page->isSaving() && page->isEnabled(); }, 10000));
    SimulatedGrid::waitFor([] { return false; }, 50);
    EXPECT_EQ(toast(), "Success!");
    EXPECT_FALSE(page->driveBoxes().value(d)->isChecked());
    EXPECT_TRUE(page->overwriteButton()->isChecked());
    EXPECT_EQ(page->leaveSpaceBox()->value(), 5000);
    EXPECT_EQ(page->packageTimeBox()->value(), 60);
    EXPECT_FALSE(page->enableBox()->isChecked());
    EXPECT_EQ(page->startEdit()->time(), QTime(0, 0, 0));
    EXPECT_EQ(page->endEdit()->time(), QTime(23, 59, 59));
    // The page shows 23:59:59 as its default end, while the library's plans are cleared to an end
    // of 0.
    for (int w : {0, 128, 255}) {
        EXPECT_EQ(plan(w).Enable, 0) << w;
        EXPECT_EQ(plan(w).End, 0) << w;
    }
    EXPECT_EQ(settings().DiskCount, 0);
}

TEST_F(RecordSettingsPage, AllSendsEveryWindowsPlanOnceAndNeverTheAllRecord)
{
    // Before showPage(), because it replaces the facade and the tree models that the page works
    // with.
    restartFacade(&countingApi);
    showPage();
    // One window applied on its own first: its record is cached beside All's.
    page->windowBox()->setCurrentIndex(5);
    page->enableBox()->setChecked(true);
    setSpan(QTime(8, 0, 0), QTime(9, 0, 0));
    apply();
    ASSERT_EQ(toast(), "Success!");
    {
        // The block gives the lock back before the next apply. Held any longer, it would stop the
        // worker inside the counting function and the save could not end.
        QMutexLocker lock(&g_sentMutex);
        ASSERT_EQ(g_sent.size(), 1);
        EXPECT_EQ(g_sent[0].Wnd, 4);
        g_sent.clear();
    }
    page->windowBox()->setCurrentIndex(0);
    ASSERT_EQ(page->windowBox()->currentData().toInt(), CRecordSettings::AllWindows);
    page->enableBox()->setChecked(true);
    setSpan(QTime(1, 0, 0), QTime(2, 30, 15));
    apply();
    ASSERT_EQ(toast(), "Success!");
    QMutexLocker lock(&g_sentMutex);
    QList<int> windows;
    for (const Halvo_SelvaneInfo &p : g_sent) {
        windows << p.Wnd;
        EXPECT_EQ(p.Begin, 3600) << p.Wnd;
        EXPECT_EQ(p.End, 9015) << p.Wnd;
        EXPECT_EQ(p.Enable, 1) << p.Wnd;
    }
    // The order of sending is not part of the rule, so the numbers are sorted. A missing window, a
    // repeated one or a record numbered -1 would each make the lists differ.
    std::sort(windows.begin(), windows.end());
    QList<int> each;
    for (int w = 0; w < CRecordSettings::WindowCount; ++w)
        each << w;
    EXPECT_EQ(windows, each) << "windows 0 to 255, each once";
    // The list is global, so it is emptied for any later test in the same process.
    g_sent.clear();
}

} // namespace
