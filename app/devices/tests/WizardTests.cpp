// The first-run wizard: its form, its three ways out, the setting it turns
// off, the search results it adds (under a scripted library and against the
// simulated fleet) and the checks those results pass first.
#include "CMainIni.h"
#include "CMessageBox.h"
#include "CModelManager.h"
#include "CWaitingWidget.h"
#include "CWizardDlg.h"
#include "DefaultUser.h"
#include "FacadeTestSupport.h"
#include "FixedText.h"
#include "IniFile.h"
#include "ResultText.h"
#include "ScriptedLibrary.h"
#include "ui_CWizardDlg.h"

#include <QCheckBox>
#include <QDeadlineTimer>
#include <QLabel>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace DeviceRole;
using facadetest::FacadeFixture;

namespace {

Halvo_LanDeviceInfo found(const char *address, int port, const char *serial, int vendor)
{
    Halvo_LanDeviceInfo info{};
    FixedText::write(info.IP, address);
    FixedText::write(info.SerialNo, serial);
    FixedText::write(info.MAC, QStringLiteral("00:12:34:56:78:%1").arg(port % 100, 2, 10, QLatin1Char('0')));
    info.TcpPort = port;
    info.Vendor = vendor;
    return info;
}

QStringList rowAddresses(QStandardItemModel *model)
{
    QStringList out;
    for (int r = 0; r < model->rowCount(); ++r)
        out << model->item(r)->data(role(10)).toString();
    return out;
}

// The scripted library under the facade and the models, a logged-in local
// user "admin", and message boxes answered by the test.
class WizardTest : public FacadeFixture
{
protected:
    void SetUp() override
    {
        FacadeFixture::SetUp();
        lib.vendorCap = 0x8F;
        CModelManager::setServices(lib.services());
        models = CModelManager::Instance();
        script().handlers.GetLoginedUser = [](Halvo_UserInfo *user) {
            *user = Halvo_UserInfo{};
            FixedText::write(user->Name, "admin");
            return 1;
        };
        script().handlers.AddDeviceByIP = [this](const char *address, int, const char *, const char *, int,
                                                 const char *name, int group, int, int, uint8_t) {
            if (refused.contains(QLatin1String(address)))
                return -6;
            const int id = ++lastId;
            lib.devices[id] = ScriptedLibrary::device(id, group, name, 2, 1, 0);
            FixedText::write(lib.devices[id].Address, address);
            return id;
        };
        script().handlers.GetDeviceInfo = [this](int id, Halvo_DeviceInfo *out) {
            if (!lib.devices.contains(id))
                return -2;
            *out = lib.devices[id];
            return 1;
        };
        CMessageBox::setExecHook([this](CMessageBox &box) {
            asked << box.textLabel()->text();
            return answer;
        });
    }
    void TearDown() override
    {
        CMessageBox::setExecHook(nullptr);
        CModelManager::UnInstance();
        CModelManager::setServices(DeviceModelServices::standard());
        FacadeFixture::TearDown();
    }

    // Every case of a table starts from a fresh root, library and models.
    void freshCase(bool first)
    {
        if (first)
            return;
        TearDown();
        lib = ScriptedLibrary();
        refused.clear();
        asked.clear();
        lastId = 100;
        SetUp();
    }
    QStandardItemModel *results() const { return models->getModel(5); }
    void search(const QList<Halvo_LanDeviceInfo> &devices)
    {
        models->onStartSearchDevice();
        for (const Halvo_LanDeviceInfo &d : devices)
            models->onDeviceSearched(d, 0);
    }
    QStringList addedAddresses() const
    {
        QStringList out;
        for (const auto &call : script().callsTo("AddDeviceByIP"))
            out << call.args[0].toString();
        return out;
    }
    bool userAllowsAutoModifyIp() const
    {
        const IniFile ini(CMainIni::userSettingsPath(QStringLiteral("admin")));
        return SettingsKeys::read(ini, SettingsKeys::AutoModifyIp);
    }

    ScriptedLibrary lib;
    CModelManager *models = nullptr;
    QSet<QString> refused;
    int lastId = 100;
    int answer = 0;
    QStringList asked;
};

} // namespace

TEST_F(WizardTest, FormAsBuilt)
{
    CWizardDlg wizard;
    auto *ui = wizard.form();
    EXPECT_EQ(wizard.objectName(), "WizardDlg");
    EXPECT_EQ(wizard.windowTitle(), "Wizard");
    EXPECT_EQ(wizard.minimumSize(), QSize(500, 300));
    EXPECT_EQ(wizard.maximumSize(), QSize(500, 300));
    EXPECT_TRUE(wizard.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_FALSE(wizard.windowFlags() & Qt::WindowContextHelpButtonHint);
    EXPECT_EQ(ui->labelTip->text(), "Select a way to add some devices.");
    EXPECT_TRUE(ui->radioButtonAutoAdd->isChecked());
    EXPECT_FALSE(ui->radioButtonManualAdd->isChecked());
    EXPECT_FALSE(ui->checkBoxDontShow->isChecked());
    for (QToolButton *b : {ui->toolButtonNext, ui->toolButtonCancel}) {
        EXPECT_EQ(b->objectName(), "CommonToolButton") << b->text().toStdString();
        EXPECT_EQ(b->minimumSize(), QSize(80, 35)) << b->text().toStdString();
    }
    EXPECT_EQ(ui->toolButtonNext->text(), "Ok");
    EXPECT_EQ(ui->toolButtonCancel->text(), "Cancel");
    ASSERT_NE(wizard.waitingWidget(), nullptr);
    EXPECT_EQ(wizard.waitingWidget()->parent(), nullptr);
    EXPECT_EQ(wizard.waitingWidget()->labelContent->text(),
              "Please wait for the program to automatically add nearby devices");
    EXPECT_TRUE(wizard.waitingWidget()->labelTimer->text().startsWith("10"));
}

// Each way out of the wizard: what it asks, whether it waits and adds, what
// it leaves in the user's settings and whether the device manager opens.
TEST_F(WizardTest, WaysOut)
{
    enum class Click
    {
        Next,
        Cancel
    };
    enum class Waiting
    {
        None,
        RunsOut,
        Cancelled
    };
    struct Case
    {
        const char *name;
        bool automatic;
        Click click;
        int answer;
        Waiting waiting;
        bool asks;
        bool autoModifyIp;
        QStringList added;
        bool opensDeviceManager;
        bool accepted;
    } cases[] = {
        {"automatic, yes",
         true,
         Click::Next,
         0,
         Waiting::RunsOut,
         true,
         true,
         {"127.0.0.31", "127.0.0.32"},
         true,
         false},
        {"automatic, no", true, Click::Next, 1, Waiting::None, true, false, {}, true, true},
        {"automatic, box closed", true, Click::Next, -1, Waiting::None, true, false, {}, true, true},
        {"automatic, yes, waiting cancelled", true, Click::Next, 0, Waiting::Cancelled, true, true, {}, true, false},
        {"manual", false, Click::Next, 0, Waiting::None, false, false, {}, true, false},
        {"cancel", true, Click::Cancel, 0, Waiting::None, false, false, {}, false, true},
    };
    for (const Case &c : cases) {
        freshCase(&c == &cases[0]);
        CMainIni::setWizardWaitTime(1);
        search({found("127.0.0.31", 34567, "SN31", 0), found("127.0.0.32", 34567, "SN32", 0)});
        answer = c.answer;
        CWizardDlg wizard;
        QSignalSpy actions(&wizard, &CWizardDlg::sig_action);
        wizard.show();
        wizard.form()->radioButtonManualAdd->setChecked(!c.automatic);
        bool waited = false;
        if (c.waiting == Waiting::Cancelled)
            QTimer::singleShot(0, wizard.waitingWidget(), [&] {
                waited = wizard.waitingWidget()->isVisible();
                wizard.waitingWidget()->toolButtonCancel->click();
            });
        if (c.waiting == Waiting::RunsOut)
            QTimer::singleShot(0, wizard.waitingWidget(), [&] { waited = wizard.waitingWidget()->isVisible(); });
        (c.click == Click::Next ? wizard.form()->toolButtonNext : wizard.form()->toolButtonCancel)->click();

        EXPECT_EQ(asked.size(), c.asks ? 1 : 0) << c.name;
        if (c.asks && !asked.isEmpty()) {
            EXPECT_EQ(asked[0], "This operation may modify the device's IP address,whether to continue?") << c.name;
        }
        EXPECT_EQ(waited, c.waiting != Waiting::None) << c.name;
        EXPECT_FALSE(wizard.waitingWidget()->isVisible()) << c.name;
        EXPECT_EQ(userAllowsAutoModifyIp(), c.autoModifyIp) << c.name;
        EXPECT_EQ(addedAddresses(), c.added) << c.name;
        EXPECT_EQ(results()->rowCount(), 2 - c.added.size()) << c.name;
        EXPECT_FALSE(wizard.isVisible()) << c.name;
        EXPECT_EQ(wizard.result(), c.accepted ? QDialog::Accepted : QDialog::Rejected) << c.name;
        ASSERT_EQ(actions.size(), c.opensDeviceManager ? 1 : 0) << c.name;
        if (c.opensDeviceManager) {
            EXPECT_EQ(actions[0][0].toInt(), 6) << c.name;
        }
    }
}

// Every search result is added by address with its own values; a refused
// add, and a result that would fail the checks of a typed device, stay in
// the list and the walk goes on to the next row.
TEST_F(WizardTest, AddsEveryResultAndKeepsTheRefusedOnes)
{
    refused << "127.0.0.42";
    search({found("127.0.0.41", 34567, "SN41", 0), found("127.0.0.42", 34567, "SN42", 0),
            found("127.0.0.43", 25001, "SN43", 9), found("127.0.0.44", 34567, "SN/44", 0),
            found("127.0.0.45", 34567, "", 0), found("300.0.0.46", 34567, "SN46", 0),
            found("127.0.0.47", 80, "SN47", 1)});
    results()->item(6)->setData(QStringLiteral("operator"), role(18));
    results()->item(6)->setData(QStringLiteral("secret"), role(19));
    CWizardDlg wizard;
    wizard.onAddAllNearbyDevice();

    EXPECT_EQ(addedAddresses(), (QStringList{"127.0.0.41", "127.0.0.42", "127.0.0.43", "127.0.0.47"}));
    EXPECT_EQ(rowAddresses(results()), (QStringList{"127.0.0.42", "127.0.0.44", "127.0.0.45", "300.0.0.46"}));
    const auto calls = script().callsTo("AddDeviceByIP");
    ASSERT_EQ(calls.size(), 4);
    // address, port, user, password, vendor, name, group, channels, type, search values; a device found
    // over IPv4 is added as a camera, as the device manager's search adds it (an ONVIF device keeps it)
    const QVariantList first{
        QByteArray("127.0.0.41"), 34567, QByteArray("tirbo"), QByteArray(""), 0, QByteArray("SN41"), 0, 1, 2, 1};
    const QVariantList onvif{
        QByteArray("127.0.0.47"), 80, QByteArray("operator"), QByteArray("secret"), 1, QByteArray("SN47"), 0, 1, 2, 1};
    EXPECT_EQ(calls[0].args, first);
    EXPECT_EQ(calls[2].args[1].toInt(), 25001);
    EXPECT_EQ(calls[2].args[4].toInt(), 9);
    EXPECT_EQ(calls[3].args, onvif);
    // The added devices reached the models before the walk went on.
    EXPECT_NE(models->findItem(6, 101), nullptr);
    EXPECT_NE(models->findItem(6, 103), nullptr);
    // One message names every row left behind and why.
    ASSERT_EQ(asked.size(), 1);
    for (const char *left : {"127.0.0.42: ", "127.0.0.44: ", "127.0.0.45: ", "300.0.0.46: "})
        EXPECT_TRUE(asked[0].contains(QLatin1String(left))) << left << " in " << asked[0].toStdString();
    EXPECT_FALSE(asked[0].contains(QLatin1String("127.0.0.41")));
}

// Devices answering with one default serial are different devices at
// different addresses: each is added, the later ones named by their address.
// Only an address the library already holds is left, and the message says so.
TEST_F(WizardTest, ResultsSharingASerialAreAddedByTheirAddress)
{
    QSet<QByteArray> names, addresses{"127.0.0.64"};
    script().handlers.AddDeviceByIP = [&](const char *address, int, const char *, const char *, int, const char *name,
                                          int group, int, int, uint8_t) {
        if (names.contains(name))
            return HALVO_CLIENT_ERROR_DEVICE_NAMEHASEXIST;
        if (addresses.contains(address))
            return HALVO_CLIENT_ERROR_DEVICE_IPHASEXIST;
        names.insert(name);
        addresses.insert(address);
        const int id = ++lastId;
        lib.devices[id] = ScriptedLibrary::device(id, group, name, 2, 1, 0);
        FixedText::write(lib.devices[id].Address, address);
        return id;
    };
    search({found("127.0.0.61", 34567, "CLOUD0001", 0), found("127.0.0.62", 34567, "CLOUD0001", 0),
            found("127.0.0.63", 34567, "CLOUD0001", 0), found("127.0.0.64", 34567, "CLOUD0001", 0),
            found("127.0.0.65", 34567, "CLOUD0001", 0)});
    CWizardDlg wizard;
    wizard.onAddAllNearbyDevice();

    QStringList added;
    for (auto it = lib.devices.cbegin(); it != lib.devices.cend(); ++it)
        if (it.key() > 100) // what the walk added
            added << FixedText::read(it.value().Name);
    added.sort();
    EXPECT_EQ(added, (QStringList{"127.0.0.62", "127.0.0.63", "127.0.0.65", "CLOUD0001"}));
    EXPECT_EQ(rowAddresses(results()), QStringList{"127.0.0.64"});
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(
        asked[0].contains(QLatin1String("127.0.0.64: ") + ResultText::general(HALVO_CLIENT_ERROR_DEVICE_IPHASEXIST)))
        << asked[0].toStdString();
    EXPECT_FALSE(asked[0].contains(QLatin1String("127.0.0.62")));
}

// The group comes from the row's column-4 item: the group column when the
// list has no vendor column, else the vendor column, which holds none.
TEST_F(WizardTest, GroupOfTheRowsFifthColumn)
{
    struct Case
    {
        const char *name;
        int vendorCap;
        int group;
    } cases[] = {{"without vendor column", 0x1, 7}, {"with vendor column", 0x8F, 0}};
    for (const Case &c : cases) {
        freshCase(&c == &cases[0]);
        lib.vendorCap = c.vendorCap;
        CModelManager::UnInstance();
        CModelManager::setServices(lib.services());
        models = CModelManager::Instance();
        search({found("127.0.0.51", 34567, "SN51", 0)});
        const int groupColumn = results()->columnCount() - 1;
        results()->item(0, groupColumn)->setData(7, Group);
        CWizardDlg wizard;
        wizard.onAddAllNearbyDevice();
        const auto calls = script().callsTo("AddDeviceByIP");
        ASSERT_EQ(calls.size(), 1) << c.name;
        EXPECT_EQ(calls[0].args[6].toInt(), c.group) << c.name;
    }
}

TEST_F(WizardTest, EmptyResultsAddNothingAndStillOpenTheDeviceManager)
{
    CMainIni::setWizardWaitTime(1);
    search({});
    CWizardDlg wizard;
    QSignalSpy actions(&wizard, &CWizardDlg::sig_action);
    wizard.onNext();
    EXPECT_TRUE(script().callsTo("AddDeviceByIP").isEmpty());
    ASSERT_EQ(actions.size(), 1);
    EXPECT_EQ(actions[0][0].toInt(), 6);
}

// Checking "Do not show next time" turns the start setting off at once,
// before any button; unchecking turns it on again.
TEST_F(WizardTest, DoNotShowAgainWritesTheStartSetting)
{
    CWizardDlg wizard;
    wizard.form()->checkBoxDontShow->setChecked(true);
    {
        const IniFile app(CMainIni::appSettingsPath());
        EXPECT_EQ(app.value("GUI/showwizard").toString(), "false");
    }
    wizard.form()->toolButtonCancel->click();
    EXPECT_FALSE(CMainIni::getShowWizard());
    wizard.form()->checkBoxDontShow->setChecked(false);
    EXPECT_TRUE(CMainIni::getShowWizard());
    const IniFile app(CMainIni::appSettingsPath());
    EXPECT_EQ(app.value("GUI/showwizard").toString(), "true");
}

// The real library over the simulated fleet: after "Yes" and the countdown
// the found devices are in the library, in the device list and online; the
// one whose serial another found device carries is named by its address.
TEST(WizardFleet, FoundDevicesReachTheLibrary)
{
    CModelManager::searchedDevicesNum = CModelManager::allDevicesNum = CModelManager::onlineDevicesNum = 0;
    FacadeEnvironment env = FacadeEnvironment::standard();
    env.addLog = [](const Halvo_LogInfo &) {};
    env.toast = [](const QString &) {};
    CGlobalLogic::setEnvironment(env);
    CGlobalLogic *facade = CGlobalLogic::Instance(); // starts the library
    DeviceModelServices services = DeviceModelServices::standard();
    services.toast = {};
    CModelManager::setServices(services);
    CModelManager *models = CModelManager::Instance();
    CMessageBox::setExecHook([](CMessageBox &) { return 0; });
    CMainIni::setWizardWaitTime(1);
    // The search rows start with the preset user name, which a fresh
    // installation's devices and its first account both answer to.
    ASSERT_GT(facade->userLogin(DefaultUser::kName, QStringLiteral("admin"), HALVO_USER_ACCOUNT_LOCAL, nullptr), 0);
    // The user's device store loads after the login answered.
    Halvo_DeviceGroupInfo group{};
    QDeadlineTimer loaded(5000);
    while (facade->getGroupInfo(0, &group) <= 0 && !loaded.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    facade->loadLocalDevices();
    ASSERT_NE(models->findGroupItem(0, 0), nullptr) << "the default group did not load";
    // What the search announces for three devices of the default fleet; the
    // third carries the first one's serial.
    models->onStartSearchDevice();
    for (const Halvo_LanDeviceInfo &d :
         {found("127.0.0.12", 34567, "WIZ-DVR", 0), found("127.0.0.16", 34567, "WIZ-TAMREL", 8),
          found("127.0.0.17", 25001, "WIZ-DVR", 9)})
        emit facade->searchedOneDevice(d, 0);
    QCoreApplication::processEvents();
    QStandardItemModel *results = models->getModel(5);
    ASSERT_EQ(results->rowCount(), 3);

    {
        CWizardDlg wizard;
        QSignalSpy actions(&wizard, &CWizardDlg::sig_action);
        wizard.form()->toolButtonNext->click();
        ASSERT_EQ(actions.size(), 1);
        EXPECT_EQ(actions[0][0].toInt(), 6);
    }
    EXPECT_EQ(rowAddresses(results), QStringList{});

    Halvo_DeviceInfo devices[8];
    int count = 8;
    ASSERT_EQ(Halvo_Client_GetLocalDeviceList(0, devices, &count), 3);
    QStringList names;
    for (int i = 0; i < count; ++i) {
        names << FixedText::read(devices[i].Name);
        QStandardItem *row = models->findItem(0, devices[i].ID);
        ASSERT_NE(row, nullptr) << names.last().toStdString();
        QDeadlineTimer deadline(15000);
        while (row->data(Owner).toInt() != 1 && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_EQ(row->data(Owner).toInt(), 1) << names.last().toStdString() << " did not log in";
    }
    names.sort();
    EXPECT_EQ(names, (QStringList{"127.0.0.17", "WIZ-DVR", "WIZ-TAMREL"}));
    const IniFile user(CMainIni::userSettingsPath(QString::fromLatin1(DefaultUser::kName)));
    EXPECT_TRUE(SettingsKeys::read(user, SettingsKeys::AutoModifyIp));

    CMessageBox::setExecHook(nullptr);
    for (int i = 0; i < count; ++i)
        Halvo_Client_DeviceLoginOrLogout(devices[i].ID, 0);
    CModelManager::UnInstance();
    CGlobalLogic::UnInstance();
    CGlobalLogic::resetEnvironment();
    CGlobalData::UnInstance();
}
