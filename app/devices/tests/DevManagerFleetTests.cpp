// The device manager page on the real library over the simulated fleet: the
// backup is a well-formed device list whose passwords openssl deciphers with
// the installation's key, and importing it brings the devices back.
#include "CChoiceGroupdlg.h"
#include "CDeviceManagerWidget.h"
#include "CFuncWidgetManager.h"
#include "CGlobalData.h"
#include "CGlobalLogic.h"
#include "CLoadingTableView.h"
#include "CMainIni.h"
#include "CModelManager.h"
#include "CModifyDeviceIP.h"
#include "CSearchDeviceThread.h"
#include "CipherKeys.h"
#include "DefaultUser.h"
#include "FancyMessageBox.h"
#include "FixedText.h"
#include "IniFile.h"
#include "ShellTestSupport.h"

#include <QButtonGroup>
#include <QDeadlineTimer>
#include <QFile>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QToolButton>
#include <gtest/gtest.h>

#include <tinyxml2.h>

namespace {

// Runs the device manager page against the library that CGlobalLogic starts, while hooks stand in
// for toasts, dialogs and file choosers. SetUp logs in and installs the hooks; a test then adds or
// searches devices, builds `page` itself and calls its slots directly. Results are read back from
// model 6, the device table, from model 5, the search results, and from the texts gathered in
// `shown`. Logins, searches and status blocks arrive later than the call that asks for them, so
// the tests run the event loop under a deadline until the awaited state is there. Facade, models
// and hooks are shared by the whole process, so TearDown has to undo them before the next test.
class DevManagerFleet : public ::testing::Test
{
public:
    void SetUp() override
    {
        // The counters are static and outlive a CModelManager instance; without the reset a test
        // would start from the counts of the one before it.
        CModelManager::searchedDevicesNum = CModelManager::allDevicesNum = CModelManager::onlineDevicesNum = 0;
        FacadeEnvironment env = FacadeEnvironment::standard();
        env.addLog = [](const Halvo_LogInfo &) {};
        env.toast = [](const QString &) {};
        // The environment has to be in place before the first Instance() call, because that call
        // starts the library.
        CGlobalLogic::setEnvironment(env);
        facade = CGlobalLogic::Instance(); // starts the library
        DeviceModelServices services = DeviceModelServices::standard();
        services.toast = {};
        CModelManager::setServices(services);
        CModelManager::Instance();
        // A failure here ends SetUp. GoogleTest then leaves out the test body but still runs
        // TearDown, which copes with a page that was not made.
        ASSERT_GT(facade->userLogin(DefaultUser::kName, "admin", HALVO_USER_ACCOUNT_LOCAL, nullptr), 0);
        facade->loadLocalDevices();

        CDeviceManagerWidget::Hooks hooks;
        hooks.toast = [this](const QString &text) { shown << text; };
        // Answers 0 at once in place of running the dialog, so no modal loop can hold up the test.
        hooks.runDialog = [](QDialog &) { return 0; };
        hooks.saveFileName = [this](const QString &, const QString &, const QString &) { return file; };
        hooks.openFileName = [this](const QString &, const QString &, const QString &) { return file; };
        CDeviceManagerWidget::setHooks(hooks);
        // The process id keeps test processes that run side by side from writing the same file.
        // The chooser hooks read `file` when they are called, so it may be set after setHooks().
        file = QStandardPaths::writableLocation(QStandardPaths::TempLocation) + "/" +
               QString::number(QCoreApplication::applicationPid()) + "_Device.xml";
    }
    void TearDown() override
    {
        // The page goes before the models it shows and the facade it calls; the singletons then
        // follow in the reverse order of their creation in SetUp.
        page.reset();
        CFuncWidgetManager::UnInstance();
        QFile::remove(file);
        // The hooks capture this fixture, so they must be gone before it is.
        CDeviceManagerWidget::resetHooks();
        CModelManager::UnInstance();
        CGlobalLogic::UnInstance();
        CGlobalLogic::resetEnvironment();
        CGlobalData::UnInstance();
    }

    // Reads column 1 of the device table. The names are sorted so that lists taken before and
    // after an import compare equal whatever order the rows come back in.
    QStringList deviceNames() const
    {
        QStringList names;
        QStandardItemModel *list = CModelManager::Instance()->getModel(6);
        for (int r = 0; r < list->rowCount(); ++r)
            names << list->item(r, 1)->text();
        names.sort();
        return names;
    }

    // The singleton of CGlobalLogic::Instance(), not owned here; it must not be used once TearDown
    // has called UnInstance().
    CGlobalLogic *facade = nullptr;
    QString file;
    // The toast texts in the order they appeared. A test clears the list before a step whose
    // messages it checks.
    QStringList shown;
    std::unique_ptr<CDeviceManagerWidget> page;
};

// Deciphers the hex text with openssl's Blowfish (ECB, no padding) under the
// installation's user-password key; the clear text up to its first zero.
QByteArray opensslClearText(const QByteArray &hex)
{
    const QByteArray key = CipherKeys::userPasswordKey();
    // The command line cipher expects 16 key bytes and fills a shorter key with zeros, which would
    // be another key. Blowfish repeats the key bytes cyclically in its schedule, so K and K+K give
    // the same subkeys: 8 bytes become 16, passed as 32 hex digits.
    const QByteArray key16 = key.size() == 8 ? key + key : key; // same key schedule as the 8-byte key
    // Blowfish lives in openssl's legacy provider. Naming a provider switches off the automatic
    // loading of the default one, so both are named.
    const QByteArray out = shelltest::runTool("openssl",
                                              {"enc", "-d", "-bf-ecb", "-nopad", "-provider", "legacy", "-provider",
                                               "default", "-K", QString::fromLatin1(key16.toHex())},
                                              QByteArray::fromHex(hex));
    // Blowfish works on 8-byte blocks, so a 16-character password fills two of them and its
    // closing zero must lie in a third. Without a zero byte indexOf gives -1 and the result is
    // empty.
    return out.left(out.indexOf('\0'));
}

} // namespace

TEST_F(DevManagerFleet, BackupAndImportRoundTrip)
{
    // The skip comes before any device is added and returns from the test body; TearDown still
    // runs.
    for (const char *tool : {"xmllint", "openssl"})
        if (QStandardPaths::findExecutable(tool).isEmpty())
            GTEST_SKIP() << tool << " is not installed";
    struct Fleet
    {
        const char *name, *address;
        int port, vendor;
        const char *password;
    };
    // The rows cover three vendors, an empty password, a password of exactly two cipher blocks and
    // a name with two-byte UTF-8 characters. The names are bytes, hence the fromUtf8() wherever
    // they meet a QString.
    const Fleet fleet[] = {
        {"Front DVR", "127.0.0.12", 34567, 0, "Secret 1"},
        {"Hik NVR", "127.0.0.22", 8000, 2, ""},
        {"Cafe \xc3\xa9t\xc3\xa9", "127.0.0.23", 37777, 3, "sixteen chars!!!"},
    };
    // A group other than the default one, so that a GroupID lost on the way through the file would
    // show as a mismatch.
    const int group = facade->addGroup("Lobby");
    ASSERT_GT(group, 0);
    for (const Fleet &f : fleet)
        ASSERT_GT(facade->addDevice(group, 0, f.address, f.port, QString(), "admin", f.password,
                                    QString::fromUtf8(f.name), f.vendor, 1, 2, 1),
                  0)
            << f.name;
    page = std::make_unique<CDeviceManagerWidget>();
    const QStringList before = deviceNames();
    ASSERT_EQ(before.size(), 3);

    page->onBackupDevice();
    EXPECT_EQ(shown, QStringList{"Successfully exported device congfig file!"});
    shelltest::runTool("xmllint", {"--noout", file});
    tinyxml2::XMLDocument doc;
    // Stops the test when the file does not parse, since the loop below follows the root element
    // without a further check.
    ASSERT_EQ(doc.LoadFile(QFile::encodeName(file).constData()), tinyxml2::XML_SUCCESS);
    int seen = 0;
    for (const tinyxml2::XMLElement *e = doc.FirstChildElement("DeviceManager")->FirstChildElement("Device"); e;
         e = e->NextSiblingElement("Device")) {
        const QString name = QString::fromUtf8(e->Attribute("Name"));
        // Entries are matched by name, not by position. `seen` counts the matches: a device
        // missing from the file, or written under a garbled name, leaves it below 3.
        for (const Fleet &f : fleet) {
            if (name != QString::fromUtf8(f.name))
                continue;
            ++seen;
            EXPECT_EQ(opensslClearText(e->Attribute("Password")), QByteArray(f.password)) << f.name;
            EXPECT_EQ(e->IntAttribute("GroupID"), group) << f.name;
            EXPECT_EQ(e->IntAttribute("Port"), f.port) << f.name;
        }
    }
    EXPECT_EQ(seen, 3);

    // Into the same client: nothing new, and the page says so.
    shown.clear();
    page->onImportDevice();
    EXPECT_EQ(shown, QStringList{"No device was imported: every device of the file is already in the device list!"});
    EXPECT_EQ(deviceNames(), before);

    // Into a client that lost them: all three come back with their passwords.
    QStandardItemModel *list = CModelManager::Instance()->getModel(6);
    // Takes row 0 again and again, because each removal moves the next device up. The loop ends
    // only if removeDevice() also takes the row out of the model; a negative result leaves the
    // test instead of looping on the same row.
    while (list->rowCount() > 0)
        ASSERT_GE(facade->removeDevice(list->item(0)->data(DeviceRole::Id).toInt()), 0);
    shown.clear();
    page->onImportDevice();
    EXPECT_EQ(shown, QStringList{"Successfully imported device config file!"});
    EXPECT_EQ(deviceNames(), before);
    for (int r = 0; r < list->rowCount(); ++r) {
        // The rows are matched to the fleet by name, because the import creates the devices anew.
        // The password is compared as clear text here: the import has deciphered what the file
        // holds as hex.
        Halvo_DeviceInfo d{};
        ASSERT_GT(facade->getDeviceInfo(list->item(r)->data(DeviceRole::Id).toInt(), &d), 0);
        for (const Fleet &f : fleet)
            if (FixedText::read(d.Name) == QString::fromUtf8(f.name)) {
                EXPECT_EQ(FixedText::bytes(d.Password), QByteArray(f.password)) << f.name;
                EXPECT_EQ(d.GroupID, group) << f.name;
                EXPECT_EQ(d.Vendor, f.vendor) << f.name;
            }
    }
}

TEST_F(DevManagerFleet, SearchFindsTheFleetAndAddsTheCheckedDevicesIntoTheChosenGroup)
{
    const int group = facade->addGroup("Found");
    ASSERT_GT(group, 0);
    page = std::make_unique<CDeviceManagerWidget>();
    CDeviceManagerWidget::Hooks hooks;
    hooks.toast = [this](const QString &text) { shown << text; };
    int modifyDialogs = 0;
    // Plays the user: the group chooser gets its signal and the accepting answer 1, other dialogs
    // end with 0. Dialogs of type CModifyDeviceIP are counted in a local variable held by
    // reference, so the hook is valid only while this test body runs.
    hooks.runDialog = [group, &modifyDialogs](QDialog &dialog) {
        if (qobject_cast<CModifyDeviceIP *>(&dialog))
            ++modifyDialogs;
        auto *choice = qobject_cast<CChoiceGroupdlg *>(&dialog);
        if (!choice)
            return 0;
        emit choice->choiceGroupInfo(group);
        return 1;
    };
    CDeviceManagerWidget::setHooks(hooks);

    // A short search: the simulated devices answer at once.
    CSearchDeviceThread *thread = CSearchDeviceThread::getSearchDeviceThread();
    bool ended = false;
    QObject probe;
    QObject::connect(thread, &CSearchDeviceThread::searchEnded, &probe, [&] { ended = true; });
    CSearchDeviceThread::startSearchDevice(1000, 0);
    QDeadlineTimer deadline(10000);
    // Waits for both the signal and the end of the thread, since the signal can arrive while the
    // thread is still running. The deadline keeps a search that gets stuck from hanging the test.
    while (!(ended && !thread->isRunning()) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Delivers what the thread queued just before it ended, so the result model is complete when
    // it is read.
    QCoreApplication::processEvents();
    ASSERT_TRUE(ended);

    QStandardItemModel *found = CModelManager::Instance()->getModel(5);
    QStringList addresses;
    for (int r = 0; r < found->rowCount(); ++r)
        addresses << found->item(r)->data(DeviceRole::role(10)).toString();
    // Checks for three known addresses without fixing the number of rows, so further answers do no
    // harm.
    for (const char *fleetAddress : {"127.0.0.11", "127.0.0.12", "127.0.0.16"})
        EXPECT_TRUE(addresses.contains(fleetAddress)) << fleetAddress << " in " << addresses.join(' ').toStdString();
    EXPECT_EQ(page->labelOnlineDevicesNum->text(), QString::number(found->rowCount()));

    const QStringList wanted = {"127.0.0.12", "127.0.0.16"};
    for (int r = 0; r < found->rowCount(); ++r)
        if (wanted.contains(found->item(r)->data(DeviceRole::role(10)).toString()))
            found->item(r)->setCheckState(Qt::Checked);
    // Taken before the add, which removes rows: with two devices checked, n rows must become n -
    // 2.
    const int before = found->rowCount();
    page->onAddSearchedDevice();
    EXPECT_TRUE(shown.isEmpty()) << shown.join('|').toStdString();
    EXPECT_EQ(found->rowCount(), before - 2) << "added rows leave the search list";

    QStandardItemModel *list = CModelManager::Instance()->getModel(6);
    QStringList added;
    for (int r = 0; r < list->rowCount(); ++r) {
        Halvo_DeviceInfo d{};
        ASSERT_GT(facade->getDeviceInfo(list->item(r)->data(DeviceRole::Id).toInt(), &d), 0);
        EXPECT_EQ(d.GroupID, group);
        EXPECT_NE(d.MAC[0], '\0') << "serial and MAC come from the search";
        added << FixedText::read(d.Address);
    }
    // `wanted` is written in ascending order, so sorting makes the comparison independent of the
    // order in which the rows were added.
    added.sort();
    EXPECT_EQ(added, wanted);

    // Added with the preset user name, they log in. The serial that the
    // login stores still finds the recorder's search entry (a vendor-0 key),
    // so Modify IP opens its dialog for it.
    int recorder = 0;
    for (int r = 0; r < list->rowCount(); ++r) {
        const QStandardItem *row = list->item(r);
        const int id = row->data(DeviceRole::Id).toInt();
        // Gives each device up to 15 seconds of its own. The event loop has to run meanwhile, or
        // the login result could not reach the Status value of the row.
        QDeadlineTimer online(15000);
        while (row->data(DeviceRole::Status).toInt() <= 0 && !online.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_GT(row->data(DeviceRole::Status).toInt(), 0) << "device " << id << " did not log in";
        if (row->data(DeviceRole::Vendor).toInt() == 0)
            recorder = id;
    }
    ASSERT_GT(recorder, 0);
    // Emptied first, so that the text printed on a failure below comes from onModifyIP() and not
    // from an earlier message.
    FancyMessageBox::Instance()->setText(QString());
    page->onModifyIP(recorder);
    EXPECT_EQ(modifyDialogs, 1) << FancyMessageBox::Instance()->text().toStdString();
}

// The status block of the real library in the device list: a maker's device
// shows its version text and connection count, another maker's device stays
// empty and "0", and a device that goes offline is cleared again.
TEST_F(DevManagerFleet, StatusBlockColumnsFollowTheDevice)
{
    CDeviceManagerWidget::Hooks hooks;
    hooks.toast = [this](const QString &text) { shown << text; };
    // The page asks this hook for a device's status block; here it is handed on to the real facade
    // by device id.
    hooks.statusBlock = [this](const Halvo_DeviceInfo &d) { return facade->getDeviceStatusBlock(d.ID); };
    CDeviceManagerWidget::setHooks(hooks);
    page = std::make_unique<CDeviceManagerWidget>();
    struct Fleet
    {
        const char *name, *address;
        int port, vendor;
    };
    const Fleet maker{"Demo DVR", "127.0.0.12", 34567, 0};
    const Fleet dahua{"Dahua DVR", "127.0.0.23", 37777, 3};
    QMap<QString, int> ids;
    for (const Fleet &f : {maker, dahua}) {
        const int id = facade->addDevice(0, 0, f.address, f.port, QString(), "admin", QString(), f.name, f.vendor, 1,
                                         f.vendor == 0 ? 0 : 1, 1);
        ASSERT_GT(id, 0) << f.name;
        ids[f.name] = id;
    }
    QStandardItemModel *list = CModelManager::Instance()->getModel(6);
    // Looks the row up by device id on each call instead of remembering its number. The text for a
    // missing row differs from an empty cell, so a vanished row cannot pass where "" is expected.
    auto cell = [&](const char *name, int column) {
        for (int r = 0; r < list->rowCount(); ++r)
            if (list->item(r)->data(DeviceRole::Id).toInt() == ids.value(name))
                return list->item(r, column)->text();
        return QStringLiteral("<no row>");
    };
    // Evaluates the condition once more after the loop, so a state reached right at the deadline
    // still counts.
    auto waitFor = [](const std::function<bool()> &done) {
        QDeadlineTimer deadline(15000);
        while (!done() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return done();
    };
    auto online = [&](const char *name) {
        for (int r = 0; r < list->rowCount(); ++r)
            if (list->item(r)->data(DeviceRole::Id).toInt() == ids.value(name))
                return list->item(r)->data(DeviceRole::Status).toInt() > 0;
        return false;
    };

    // The connected maker's device is asked for its block on connection.
    ASSERT_TRUE(waitFor([&] { return cell(maker.name, 4) == "V4.03.R11.00000001"; }))
        << cell(maker.name, 4).toStdString();
    // A lower bound, because other clients of the simulated device may be counted as well.
    EXPECT_GE(cell(maker.name, 9).toInt(), 1) << "the client's own connection counts";

    // The refresh button asks again; the page's disk button shows the disk.
    auto *disk = qobject_cast<QToolButton *>(page->diskButtons()->button(ids.value(maker.name)));
    ASSERT_NE(disk, nullptr);
    page->onRefreshDeviceStatusInfo(ids.value(maker.name));
    // The disk button becomes enabled when the block has been shown, so its tool tip is read only
    // after that.
    ASSERT_TRUE(waitFor([&] { return disk->isEnabled(); }));
    EXPECT_EQ(disk->toolTip(), "Total Space:2097152MB\nRemain Space:524288MB");

    // The device has to be online first; otherwise its empty version cell would prove no more than
    // a missing connection.
    ASSERT_TRUE(waitFor([&] { return online(dahua.name); }));
    page->onRefreshDeviceStatusInfo(ids.value(dahua.name));
    QCoreApplication::processEvents();
    EXPECT_EQ(cell(dahua.name, 4), QString());
    EXPECT_EQ(cell(dahua.name, 9), "0");

    // A changed password takes the device offline: the row is cleared and
    // the page's status buttons go unknown.
    Halvo_DeviceInfo record{};
    // editDevice() takes a whole record, so the present one is read and only its password changed.
    ASSERT_GT(facade->getDeviceInfo(ids.value(maker.name), &record), 0);
    FixedText::write(record.Password, "wrong");
    ASSERT_GE(facade->editDevice(ids.value(maker.name), &record), 0);
    // Both conditions are awaited together, as the offline state and the cleared cell need not
    // appear in the same event.
    ASSERT_TRUE(waitFor([&] { return !online(maker.name) && cell(maker.name, 4).isEmpty(); }))
        << cell(maker.name, 4).toStdString();
    EXPECT_EQ(cell(maker.name, 9), "0");
    EXPECT_FALSE(disk->isEnabled());
    EXPECT_EQ(disk->toolTip(), "Disk status unkown");
    // The version text begins at byte 168 of the block. It is still there after the row was
    // cleared, so the page must go by the device's state and not by whether a block exists.
    EXPECT_EQ(facade->getDeviceStatusBlock(ids.value(maker.name)).mid(168, 4), QByteArray("V4.0"))
        << "the library's own block stays as the device gave it";
}

TEST_F(DevManagerFleet, SearchShowsItsProgressWhileItListens)
{
    {
        // The inner scope ends the IniFile before the settings are reset, so the page built
        // afterwards finds the 3 seconds.
        IniFile ini(CMainIni::appSettingsPath());
        ini.setValue("Local/SearchDeviceTime", 3); // the shortest
    }
    CMainIni::resetForTest();
    page = std::make_unique<CDeviceManagerWidget>();
    page->resize(1200, 800);
    // isVisible() is false for a child of a hidden window, so the overlay could not be observed
    // without showing the page.
    page->show();
    CSearchDeviceThread *thread = CSearchDeviceThread::getSearchDeviceThread();
    bool ended = false;
    QObject probe;
    QObject::connect(thread, &CSearchDeviceThread::searchEnded, &probe, [&] { ended = true; });
    auto *table = qobject_cast<CLoadingTableView *>(page->searchedDevices);
    ASSERT_TRUE(table);
    page->ReSearchBtn->click();
    // The maker's search listens for half the search time: the busy
    // overlay and the disabled button are there to be seen meanwhile.
    int busyPolls = 0;
    QDeadlineTimer deadline(10000);
    while (!(ended && !thread->isRunning()) && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Both signs must hold in the same poll. A poll handles events for 10 ms at most, so more
        // than 5 hits mean a lasting display and not a single flicker.
        if (table->overlay()->isVisible() && !page->ReSearchBtn->isEnabled())
            ++busyPolls;
    }
    // The change back to idle may still be queued when the loop ends; it has to be delivered
    // before the overlay and the button are checked.
    QCoreApplication::processEvents();
    ASSERT_TRUE(ended);
    EXPECT_GT(busyPolls, 5) << "the search showed no progress";
    EXPECT_FALSE(table->overlay()->isVisible());
    EXPECT_TRUE(page->ReSearchBtn->isEnabled());
    EXPECT_GT(CModelManager::Instance()->getModel(5)->rowCount(), 0) << "the fleet answered";
}
