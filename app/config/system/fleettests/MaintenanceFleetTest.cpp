// The maintenance page over the facade and the real library with a
// simulated recorder: automatic maintenance read, edited and read back, and
// the configuration exported under a name made safe from a hostile device
// name, then imported and exported again.
#include "CDeviceConfigWidget.h"
#include "CDeviceTreeWidget.h"
#include "CGlobalLogic.h"
#include "COtherToolFunctionConfig.h"
#include "CSystemVersion.h"
#include "DevSimFleet.h"
#include "FancyMessageBox.h"
#include "FleetFacade.h"
#include "FleetPage.h"
#include "SignalLog.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Drives the maintenance page the way a user does and checks the outcome on the page, inside the
// simulated recorder and in files on disk. A test first builds the grid, then installs any dialog
// answers it needs, starts the facade and opens a window on the device. Edits and upgrades run
// asynchronously, so the code waits for a visible result before it goes on. The window lives in an
// inner block because it must be gone before the facade is detached; the grid is then destroyed,
// and the facade is stopped last.
constexpr char Address[] = "127.0.0.12"; // "Demo DVR"
constexpr int Function = 38;

// The id for devsim::Fleet calls, looked up anew by address. The window's device tree takes
// live->deviceId() instead, and the two are not interchangeable.
int fleetId()
{
    return fleetpage::fleetId(Address);
}

// Leaves the comparison to the external cmp program, which exits with 0 for identical files. A
// difference, an unreadable file, a missing cmp or a run over 10 s all come back as false.
bool sameBytes(const QString &a, const QString &b)
{
    QProcess cmp;
    cmp.start(QStringLiteral("cmp"), {a, b});
    return cmp.waitForFinished(10000) && cmp.exitStatus() == QProcess::NormalExit && cmp.exitCode() == 0;
}

// The configuration window shown on the device with its maintenance page
// open, once read (null when the read did not succeed in time).
COtherToolFunctionConfig *openOn(CDeviceConfigWidget &window, long device)
{
    // The window must be visible and the device selected before the function is opened. A returned
    // pointer does not prove that the read succeeded, so callers test readSucceeded() as well.
    window.resize(1200, 800);
    window.show();
    emit window.deviceTree()->channelClicked(device, -1);
    return fleetpage::reopen<COtherToolFunctionConfig>(window, Function);
}

// The two "Upgrade" buttons: the local row's first, the online row's second.
QList<QToolButton *> upgradeButtons(QWidget *page)
{
    // Both buttons carry the same text, so their place in the findChildren order is what tells
    // them apart. Building the two rows in another order would swap the indexes the tests use.
    QList<QToolButton *> upgrades;
    for (QToolButton *b : page->findChildren<QToolButton *>())
        if (b->text() == QLatin1String("Upgrade"))
            upgrades << b;
    return upgrades;
}

// The firmware version the version page reads from the device now.
QString versionShown(CDeviceConfigWidget &window)
{
    // Goes through a fresh read, so the text comes from the device and not from an earlier visit.
    // A failed read gives an empty string, which fails the caller's comparison instead of touching
    // a null page.
    auto *version = fleetpage::reopen<CSystemVersion>(window, 34);
    return version && version->readSucceeded() ? version->findChild<QLabel *>("labelVersionInfo")->text() : QString();
}

} // namespace

TEST(MaintenanceFleet, EditsReadBackAndTheConfigurationExportsAndImports)
{
    auto live = std::make_unique<SimulatedGrid>();
    // The grid is held by pointer so that it can be destroyed at a chosen moment, between
    // detaching and stopping the facade.
    ASSERT_TRUE(live->addDevice(Address, 34567, "Demo DVR", 10000));
    // Path separators and parent steps in the name must not reach the file system. Each slash is
    // expected to become an underscore, which turns ../../evil/DVR into .._.._evil_DVR in the
    // export's name.
    ASSERT_TRUE(devsim::Fleet::instance().update(fleetId(), [](devsim::Device &d) { d.name = "../../evil/DVR"; }));
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString out = work.filePath("out");
    QDir().mkpath(out);
    QString importFile;
    COtherToolFunctionConfig::Seams seams;
    seams.chooseExportFolder = [&](QWidget *) { return out; };
    // Captured by reference: importFile is still empty here and gets its path just before the
    // import button is clicked.
    seams.chooseImportFile = [&](QWidget *) { return importFile; };
    // A fixed clock makes the export's name predictable: 4 March 2025, 05:06 becomes 202503040506.
    seams.now = [] { return QDateTime(QDate(2025, 3, 4), QTime(5, 6)); };
    COtherToolFunctionConfig::setSeams(seams);
    fleetfacade::start();
    {
        CDeviceConfigWidget window;
        auto *page = openOn(window, live->deviceId());
        ASSERT_TRUE(page && page->readSucceeded());
        auto *day = page->findChild<QComboBox *>("comboBoxAutoReboot");
        EXPECT_EQ(day->currentText(), "Monday");
        EXPECT_EQ(page->findChild<QComboBox *>("comboBoxAtTime")->currentText(), "03:00");
        EXPECT_EQ(page->findChild<QLabel *>("labelOnlineUpgradeVersion")->text(), "V4.10.R02");

        day->setCurrentText("Friday");
        page->findChild<QComboBox *>("comboBoxAtTime")->setCurrentText("21:00");
        page->findChild<QComboBox *>("comboBoxAutoDelete")->setCurrentText("DeleteCustom");
        page->findChild<QLineEdit *>("lineEditDaysAgo")->setText("45");
        fleetpage::button(page, "OK")->click();
        // The click only starts the write. Reading again before the count of outstanding writes is
        // back to 0 could show the old values.
        SimulatedGrid::waitFor([&] { return window.outstandingWrites() == 0; }, 8000);
        page = fleetpage::reopen<COtherToolFunctionConfig>(window, Function);
        ASSERT_TRUE(page && page->readSucceeded());
        EXPECT_EQ(page->findChild<QComboBox *>("comboBoxAutoReboot")->currentText(), "Friday");
        EXPECT_EQ(page->findChild<QComboBox *>("comboBoxAtTime")->currentText(), "21:00");
        EXPECT_EQ(page->findChild<QLineEdit *>("lineEditDaysAgo")->text(), "45");

        // The export holds exactly the device's data bytes.
        const QString exported = out + "/Cfg_.._.._evil_DVR_202503040506_.cfg";
        fleetpage::button(page, "ExportConfig")->click();
        ASSERT_TRUE(SimulatedGrid::waitFor([&] { return QFile::exists(exported); }, 8000))
            << QDir(out).entryList(QDir::Files).join(",").toStdString();
        // This has to run before expected.bin is written, because that file goes into the same
        // folder. The subfolder "out" is not listed, as QDir::Files leaves directories out.
        EXPECT_EQ(QDir(work.path()).entryList(QDir::Files), QStringList{}) << "nothing beside the chosen folder";
        const QString expected = work.filePath("expected.bin");
        {
            // The inner block closes the file, so its bytes are on disk before cmp reads them.
            QFile f(expected);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            devsim::Device d;
            devsim::Fleet::instance().device(fleetId(), &d);
            f.write("[General]\nName=../../evil/DVR\nChannels=4\nSerial=" + d.serial.toUtf8() + "\n");
        }
        EXPECT_TRUE(sameBytes(expected, exported));

        // Imported, the device exports what it was given.
        importFile = work.filePath("in.cfg");
        // 40000 bytes whose pattern repeats only every 2048: byte 0 is 0 and byte 256 is 32,
        // although i * 31 has the same low byte at both. Lost or swapped pieces therefore show up
        // in the comparison.
        QByteArray data;
        for (int i = 0; i < 40000; ++i)
            data.append(char((i * 31) ^ (i >> 3)));
        {
            QFile f(importFile);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(data);
        }
        // The message box is shared by the whole program, so its text is emptied first; otherwise
        // an old message could pass for the import's answer.
        FancyMessageBox::showMessage(QString());
        fleetpage::button(page, "ImportConfig")->click();
        ASSERT_TRUE(SimulatedGrid::waitFor(
            [] { return FancyMessageBox::Instance()->text() == QLatin1String("Import Config Success!"); }, 8000));
        // Clock and device name are unchanged, so the second export gets the same path. Without
        // the removal, the wait below would end at once on the first export.
        QFile::remove(exported);
        fleetpage::button(page, "ExportConfig")->click();
        ASSERT_TRUE(SimulatedGrid::waitFor([&] { return QFile::exists(exported); }, 8000));
        EXPECT_TRUE(sameBytes(importFile, exported));
    }
    // The installed functions refer to locals of this test, so they are taken out before those go
    // out of scope.
    COtherToolFunctionConfig::setSeams({});
    fleetfacade::detach();
    live.reset();
    fleetfacade::stop();
}

TEST(MaintenanceFleet, ALocalUpgradeReachesTheDeviceAndItsVersionShowsIt)
{
    auto live = std::make_unique<SimulatedGrid>();
    ASSERT_TRUE(live->addDevice(Address, 34567, "Demo DVR", 10000));
    QTemporaryDir work;
    // The content is nothing but the letter F; the version expected on the device later appears in
    // the file's name alone.
    const QString firmware = work.filePath("V5.00.R01.bin");
    {
        QFile f(firmware);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(64 * 1024, 'F'));
    }
    COtherToolFunctionConfig::Seams seams;
    seams.chooseUpgradeFile = [&](QWidget *) { return firmware; };
    COtherToolFunctionConfig::setSeams(seams);
    fleetfacade::start();
    {
        CDeviceConfigWidget window;
        auto *page = openOn(window, live->deviceId());
        ASSERT_TRUE(page && page->readSucceeded());
        // Connected before the click, so that the first steps are recorded too.
        SignalLog progress(CGlobalLogic::Instance(), &CGlobalLogic::updateDeviceUpgradeProgress);
        fleetpage::button(page, "Browse")->click();
        EXPECT_EQ(page->findChild<QLineEdit *>("lineEditFilePath")->text(), firmware);
        const QList<QToolButton *> upgrades = upgradeButtons(page);
        // Checked with ASSERT because the indexing below needs both entries.
        ASSERT_EQ(upgrades.size(), 2);
        upgrades[0]->click();
        EXPECT_FALSE(page->isVisible()) << "back to the panel, which shows the progress";
        // Fetches a new copy of the simulated device on each call, so the wait below sees the
        // moment the firmware changes.
        const auto firmwareNow = [] {
            devsim::Device d;
            devsim::Fleet::instance().device(fleetId(), &d);
            return d.firmware;
        };
        ASSERT_TRUE(SimulatedGrid::waitFor([&] { return firmwareNow() == QLatin1String("V5.00.R01"); }, 10000));
        // Progress reports may still be on their way when the firmware has already changed. The
        // wait's own result is ignored, as the expectation after it reports a shortfall.
        SimulatedGrid::waitFor([&] { return progress.size() >= 8; }, 5000);
        EXPECT_GE(progress.size(), 8) << "a step reported for each part the device took";
        for (const QList<QVariant> &step : progress.calls())
            EXPECT_EQ(step[0].toLongLong(), live->deviceId());

        EXPECT_EQ(versionShown(window), "V5.00.R01");
    }
    COtherToolFunctionConfig::setSeams({});
    fleetfacade::detach();
    live.reset();
    fleetfacade::stop();
}

TEST(MaintenanceFleet, AnOnlineUpgradeInstallsTheVersionTheDeviceFound)
{
    // No file is chosen in an online upgrade, so this test installs no seams.
    auto live = std::make_unique<SimulatedGrid>();
    ASSERT_TRUE(live->addDevice(Address, 34567, "Demo DVR", 10000));
    fleetfacade::start();
    {
        CDeviceConfigWidget window;
        auto *page = openOn(window, live->deviceId());
        ASSERT_TRUE(page && page->readSucceeded());
        EXPECT_EQ(page->findChild<QLabel *>("labelOnlineUpgradeVersion")->text(), "V4.10.R02");
        const QList<QToolButton *> upgrades = upgradeButtons(page);
        ASSERT_EQ(upgrades.size(), 2);
        QToolButton *online = upgrades[1];
        // isVisibleTo asks whether the button would show along with its page, so it tests the
        // button's own hidden state.
        ASSERT_TRUE(online->isVisibleTo(page)) << "a newer version was found";
        // Collects the states in the order of arrival, since the test compares the whole sequence
        // and not just its end.
        QList<int> states;
        QObject::connect(CGlobalLogic::Instance(), &CGlobalLogic::updateDeviceUpgradeProgress, page,
                         [&](long device, long, int type, int, int state, int) {
                             EXPECT_EQ(device, live->deviceId());
                             EXPECT_EQ(type, 1) << "the online upgrade call";
                             states << state;
                         });
        FancyMessageBox::showMessage(QString());
        online->click();
        EXPECT_FALSE(page->isVisible()) << "back to the panel, which shows the progress";
        // State 0 ends the wait as well as state 1, so a failed upgrade is reported by the
        // sequence below and not as a timeout.
        ASSERT_TRUE(SimulatedGrid::waitFor([&] { return states.contains(1) || states.contains(0); }, 10000));
        // Started, the device's download in eighths, its own upgrade step,
        // written, done.
        EXPECT_EQ(states, (QList<int>{2, 3, 3, 3, 3, 3, 3, 3, 3, 5, 6, 1}));
        // The panel's toast; the device's address in it comes from a lookup
        // the program binds, which this test does not.
        EXPECT_TRUE(FancyMessageBox::Instance()->text().startsWith("Device:"));
        EXPECT_TRUE(FancyMessageBox::Instance()->text().endsWith(" Upgrade Success"));

        // The same version the page offered before the upgrade, now read from the device through
        // another page.
        EXPECT_EQ(versionShown(window), "V4.10.R02");
    }
    fleetfacade::detach();
    live.reset();
    fleetfacade::stop();
}
