// The device edit dialog and the device IP dialog against the real library
// over a simulated fleet of our own: devices of every login type are added,
// edited and removed through the dialog, and an address change moves a
// simulated device to a new loopback address where it then answers.
#include "AppPaths.h"
#include "CDeviceEditDlg.h"
#include "CGlobalData.h"
#include "CGlobalLogic.h"
#include "CModifyDeviceIP.h"
#include "CModifyIPWidget.h"
#include "DefaultUser.h"
#include "FancyMessageBox.h"
#include "FixedText.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr int Port = 34567;

// Runs the event loop in slices of up to 20 ms until done() holds or the time is up, so that
// answers queued to this thread can arrive while the test waits. done() is asked once more at the
// end, which also counts a condition met in the last slice.
bool waitFor(const std::function<bool()> &done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Pads n to two decimal digits: 5 ends in 05, 32 ends in 32.
QString mac(int n)
{
    return QStringLiteral("00:12:41:00:00:%1").arg(n, 2, 10, QLatin1Char('0'));
}

// As on the maker's devices, the serial that the search reports is the
// cloud serial that a login reports.
QString serial(int n)
{
    return QStringLiteral("0123456789%1").arg(n);
}

QJsonObject camera(int n)
{
    QJsonObject o;
    o["name"] = QStringLiteral("Fleet %1").arg(n);
    o["type"] = "IPC";
    o["address"] = QStringLiteral("127.0.0.%1").arg(n);
    o["port"] = Port;
    o["serial"] = serial(n);
    o["mac"] = mac(n);
    o["cloudSerial"] = serial(n);
    o["uuid"] = QStringLiteral("UUID-%1").arg(n);
    o["mask"] = "255.0.0.0";
    o["gateway"] = "127.0.0.1";
    o["users"] = QJsonArray{QJsonObject{{"name", "admin"}, {"password", "pw"}}};
    return o;
}

// The library with the facade the dialogs use, over a fleet written into
// the data root before the library first looks at it.
class DialogFleet : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QJsonArray devices;
        for (int n : {31, 32, 33, 34})
            devices.append(camera(n));
        QFile f(AppPaths::dataRoot() + "/fleet.json");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(QJsonObject{{"devices", devices}}).toJson());
        f.close();

        FacadeEnvironment env = FacadeEnvironment::standard();
        env.addLog = [](const Halvo_LogInfo &) {};
        env.toast = [](const QString &) {};
        // Comes before Instance(), so that the facade starts with this environment. Log entries
        // and the facade's toasts are dropped; the tests read what is left in FancyMessageBox
        // instead.
        CGlobalLogic::setEnvironment(env);
        facade = CGlobalLogic::Instance(); // starts the library
        ASSERT_GT(Halvo_Client_UserLogin(DefaultUser::kName, "admin", HALVO_USER_ACCOUNT_LOCAL, nullptr), 0);
        Halvo_DeviceGroupInfo groups[8];
        int count = 8;
        // The tests need the id of some group, so one is created if the list is empty. count goes
        // in as the room in the array and comes back as the number filled, hence the reset to 8
        // before the second read.
        if (facade->getGroupList(groups, &count) < 0 || count == 0) {
            ASSERT_GT(facade->addGroup("Fleet"), 0);
            count = 8;
            ASSERT_GT(facade->getGroupList(groups, &count), 0);
        }
        group = groups[0].ID;
        // Collects the ids in the order of arrival; addThroughDialog takes the last one as the
        // device it has just saved.
        QObject::connect(facade, &CGlobalLogic::deviceAdded, facade, [this](Halvo_DeviceInfo d) { added << d.ID; });
        FancyMessageBox::Instance()->setText(QString());
    }

    void TearDown() override
    {
        // Devices are removed while the facade still exists, so that none is carried over into the
        // next test.
        Halvo_Client_RemoveAllDevice();
        CGlobalLogic::UnInstance();
        CGlobalLogic::resetEnvironment();
        CGlobalData::UnInstance();
    }

    static QString toast() { return FancyMessageBox::Instance()->text(); }

    // Uses EXPECT because a function that returns a value cannot hold an ASSERT. A failed read
    // marks the test as failed, and the caller goes on with a record that began zeroed.
    Halvo_DeviceInfo record(int id)
    {
        Halvo_DeviceInfo d{};
        EXPECT_EQ(facade->getDeviceInfo(id, &d), 1) << "device " << id;
        return d;
    }

    // Saves the add form; the new device's id, or 0.
    int addThroughDialog(CDeviceEditDlg &dlg, const std::function<void(CDeviceEditDlg &)> &fill)
    {
        // The id -1 selects add mode. Showing the dialog fills its form, so the texts have to be
        // set after show() or they would be overwritten.
        dlg.setDeviceId(-1);
        dlg.show();
        dlg.UserName->setText("admin");
        dlg.Password->setText("pw");
        fill(dlg);
        const qsizetype before = added.size();
        dlg.AcceptBtn->click();
        // A save counts only when the dialog has closed and exactly one deviceAdded came in. Both
        // are looked at right after the click, so the signal has to arrive within it. On a failure
        // the dialog is hidden, so that its next show is a fresh one.
        if (dlg.isVisible() || added.size() != before + 1) {
            ADD_FAILURE() << "not added: " << toast().toStdString();
            dlg.hide();
            return 0;
        }
        return added.last();
    }

    // Made for polling with waitFor: a failed read or a handle of 0 just means not yet and, unlike
    // in record(), does not fail the test.
    bool loggedIn(int id)
    {
        Halvo_DeviceInfo d{};
        return facade->getDeviceInfo(id, &d) == 1 && d.LoginHandle > 0;
    }

    // The network search over the fleet, which keeps every device it finds
    // under its key.
    void search()
    {
        QList<QByteArray> found;
        // Bounds the life of the connection. It is declared after found and so destroyed before
        // it, which disconnects the lambda before the list it refers to is gone.
        QObject receiver;
        QObject::connect(facade, &CGlobalLogic::searchedOneDevice, &receiver,
                         [&found](Halvo_LanDeviceInfo e, int) { found << FixedText::bytes(e.SerialNo); });
        // The list is checked as soon as this call returns, with no event loop in between, so the
        // reports must come in during the call.
        facade->searchDevice(500, true, 0);
        for (int n : {32, 33, 34})
            ASSERT_TRUE(found.contains(serial(n).toLatin1())) << n << " not found among " << found.size();
    }

    CGlobalLogic *facade = nullptr;
    int group = 0;
    QList<int> added;
};

} // namespace

// Takes each login type through the same round: add, read back, reopen and edit, read back,
// remove. One dialog serves all rounds, so values left over from one device would show up in the
// next.
TEST_F(DialogFleet, AddEditAndRemoveEveryLoginType)
{
    CDeviceEditDlg dlg;
    const struct
    {
        const char *name;
        std::function<void(CDeviceEditDlg &)> fill;
        int loginType;
        const char *address;
        const char *cloudId;
        std::function<void(CDeviceEditDlg &)> edit;
        const char *editedAddress;
    } cases[] = {
        {"address",
         [](CDeviceEditDlg &d) {
             d.IPorDomain->setText("127.0.0.31");
             d.DeviceName->setText("By address");
         },
         0, "127.0.0.31", "", [](CDeviceEditDlg &d) { d.IPorDomain->setText("127.0.0.33"); }, "127.0.0.33"},
        {"domain",
         [](CDeviceEditDlg &d) {
             // Entry 6 is the form's choice for a host name. It is stored as login type 0 with the
             // name as the address, which is why the row expects 0 and not 6.
             d.LoginType->setCurrentIndex(d.LoginType->findData(6));
             d.IPorDomain->setText("localhost");
             d.DeviceName->setText("By name");
         },
         0, "localhost", "", [](CDeviceEditDlg &d) { d.Port->setText("34568"); }, "localhost"},
        {"cloud serial",
         [](CDeviceEditDlg &d) {
             d.LoginType->setCurrentIndex(d.LoginType->findData(2));
             // This is serial(32), and the edit changes it to serial(34), so both belong to
             // cameras of the fleet.
             d.CloudID->setText("012345678932");
             d.DeviceName->setText("By serial");
         },
         2, "", "012345678932", [](CDeviceEditDlg &d) { d.CloudID->setText("012345678934"); }, ""},
        {"ipv6",
         [](CDeviceEditDlg &d) {
             // The edit gives the same loopback address in its long form. Finding that form in the
             // record shows that the typed text is stored as it stands and not shortened.
             d.LoginType->setCurrentIndex(d.LoginType->findData(5));
             d.lineEditIPV6Address->setText("::1");
             d.DeviceName->setText("By ipv6");
         },
         5, "::1", "", [](CDeviceEditDlg &d) { d.lineEditIPV6Address->setText("0:0:0:0:0:0:0:1"); }, "0:0:0:0:0:0:0:1"},
    };
    for (const auto &c : cases) {
        const int id = addThroughDialog(dlg, c.fill);
        ASSERT_GT(id, 0) << c.name;
        Halvo_DeviceInfo stored = record(id);
        EXPECT_EQ(stored.LoginType, c.loginType) << c.name;
        EXPECT_STREQ(stored.Address, c.address) << c.name;
        EXPECT_STREQ(stored.CloudID, c.cloudId) << c.name;
        EXPECT_STREQ(stored.UserName, "admin") << c.name;
        EXPECT_STREQ(stored.Password, "pw") << c.name;

        dlg.setDeviceId(id);
        dlg.show();
        EXPECT_EQ(dlg.DeviceName->text(), QString::fromUtf8(stored.Name)) << c.name;
        c.edit(dlg);
        dlg.DeviceName->setText("Edited");
        dlg.AcceptBtn->click();
        EXPECT_FALSE(dlg.isVisible()) << c.name << ": " << toast().toStdString();
        // Changes nothing after a successful save. After a failed one it closes the dialog, so
        // that the next show fills the form again.
        dlg.hide();
        stored = record(id);
        EXPECT_STREQ(stored.Name, "Edited") << c.name;
        EXPECT_STREQ(stored.Address, c.editedAddress) << c.name;
        EXPECT_EQ(stored.LoginType, c.loginType) << c.name;

        // A device named by host is shown as such when edited.
        if (QByteArray(c.name) == "domain") {
            // The record says login type 0, the same as for a plain address, so the dialog has to
            // recognise the host name from the address text and select entry 6.
            dlg.setDeviceId(id);
            dlg.show();
            EXPECT_EQ(dlg.labelAddr->text(), "Domain:");
            EXPECT_EQ(dlg.LoginType->currentData().toInt(), 6);
            dlg.hide();
        }

        ASSERT_GE(facade->removeDevice(id), 0) << c.name;
        Halvo_DeviceInfo gone{};
        EXPECT_LE(facade->getDeviceInfo(id, &gone), 0) << c.name;
    }

    // A device by UUID has no entry in the list; it is edited all the same
    // and stays a UUID login.
    const int uuid = facade->addDevice(group, 4, QString(), 0, "UUID-31", "admin", "pw", "By uuid", 0, 1, 2, 1);
    ASSERT_GT(uuid, 0);
    dlg.setDeviceId(uuid);
    dlg.show();
    EXPECT_TRUE(dlg.lineEditUUID->isVisible());
    EXPECT_EQ(dlg.lineEditUUID->text(), "UUID-31");
    dlg.lineEditUUID->setText("UUID-33");
    dlg.AcceptBtn->click();
    EXPECT_FALSE(dlg.isVisible()) << toast().toStdString();
    dlg.hide();
    // A UUID login keeps its UUID in CloudID, so the edited text is looked for there.
    EXPECT_EQ(record(uuid).LoginType, 4);
    EXPECT_STREQ(record(uuid).CloudID, "UUID-33");
    ASSERT_GE(facade->removeDevice(uuid), 0);
}

// Adds two devices and then gives the second the address of the first. The save must be refused
// with the dialog still open and the stored address unchanged.
TEST_F(DialogFleet, AddressOfAnotherDeviceIsRefused)
{
    CDeviceEditDlg dlg;
    const int first = addThroughDialog(dlg, [](CDeviceEditDlg &d) {
        d.IPorDomain->setText("127.0.0.31");
        d.DeviceName->setText("First");
    });
    const int second = addThroughDialog(dlg, [](CDeviceEditDlg &d) {
        d.IPorDomain->setText("127.0.0.34");
        d.DeviceName->setText("Second");
    });
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);

    dlg.setDeviceId(second);
    dlg.show();
    dlg.IPorDomain->setText("127.0.0.31");
    // Emptied so that the message compared after the click can only come from this save.
    FancyMessageBox::Instance()->setText(QString());
    dlg.AcceptBtn->click();
    EXPECT_EQ(toast(), "Device is exist!");
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_STREQ(record(second).Address, "127.0.0.34");
}

TEST_F(DialogFleet, AddressChangeWithLoginMovesTheDevice)
{
    search();
    CDeviceEditDlg edit;
    // Added where the search found it, the device takes its serial and MAC.
    const int id = addThroughDialog(edit, [](CDeviceEditDlg &d) {
        d.IPorDomain->setText("127.0.0.32");
        d.DeviceName->setText("Mover");
    });
    ASSERT_GT(id, 0);
    // No MAC was typed into the form, so finding it in the record shows that the search entry was
    // merged in.
    ASSERT_STREQ(record(id).MAC, mac(32).toLatin1().constData());

    CModifyDeviceIP dlg;
    ASSERT_GT(dlg.setDevice(serial(32), mac(32)), 0);
    EXPECT_EQ(dlg.lineEditIPAddress->text(), "127.0.0.32");
    dlg.show();
    dlg.lineEditIPAddress->setText("127.0.0.42");
    dlg.lineEditName->setText("admin");
    dlg.lineEditPassword->setText("pw");
    dlg.toolButtonModify->click();
    // The dialog closes only once a successful answer has come in, so events must be processed
    // meanwhile. A refused change leaves it open and fails here after 10 seconds with the toast's
    // text.
    ASSERT_TRUE(waitFor([&] { return !dlg.isVisible(); }, 10000)) << toast().toStdString();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(toast(), "Modify device's IP success!");
    EXPECT_STREQ(record(id).Address, "127.0.0.42");

    // The simulated device answers at its new address.
    facade->deviceLogin(id);
    EXPECT_TRUE(waitFor([&] { return loggedIn(id); }, 15000));

    // The next device gets the dialog without the first one's password.
    ASSERT_GT(dlg.setDevice(serial(33), mac(33)), 0);
    EXPECT_EQ(dlg.lineEditIPAddress->text(), "127.0.0.33");
    EXPECT_EQ(dlg.lineEditPassword->text(), "");
    EXPECT_EQ(dlg.lineEditName->text(), "tirbo");
    facade->deviceLogout(id);
}

TEST_F(DialogFleet, AddressChangeWithoutLoginMovesTheFoundDevice)
{
    search();
    const QString key = serial(34) + "_" + mac(34);
    const struct
    {
        const char *name;
        const char *key;
        const char *password;
        bool saved;
        const char *answersAt;
    } cases[] = {
        {"search entry gone", "SN99_00:12:41:00:00:99", "pw", false, "127.0.0.34"},
        {"wrong password", "", "wrong", false, "127.0.0.34"},
        {"changed", "", "pw", true, "127.0.0.44"},
    };
    for (const auto &c : cases) {
        CModifyIPWidget editor;
        editor.setRow(2);
        // An empty key in a row means the key of camera 34, its serial and MAC joined by an
        // underscore.
        editor.setDeviceKey(*c.key ? QString(c.key) : key);
        editor.setIP("127.0.0.44");
        editor.setPort(Port);
        editor.setSubMask("255.0.0.0");
        editor.setGateway("127.0.0.1");
        editor.lineEditUserName->setText("admin");
        editor.lineEditPassword->setText(c.password);
        QSignalSpy saved(&editor, &CModifyIPWidget::ipSaved);
        FancyMessageBox::Instance()->setText(QString());
        editor.toolButtonOK->click();
        EXPECT_EQ(saved.size(), c.saved ? 1 : 0) << c.name << ": " << toast().toStdString();
        EXPECT_EQ(toast() == "Success!", c.saved) << c.name << ": " << toast().toStdString();
        Halvo_LanDeviceInfo entry{};
        // Looked up by the same key before and after the move, since serial and MAC do not change
        // with the address.
        ASSERT_EQ(facade->getLanDeviceInfo(key, &entry), 1) << c.name;
        EXPECT_STREQ(entry.IP, c.answersAt) << c.name;
    }

    // The simulated device answers at its new address.
    CDeviceEditDlg dlg;
    const int id = addThroughDialog(dlg, [](CDeviceEditDlg &d) {
        d.IPorDomain->setText("127.0.0.44");
        d.DeviceName->setText("Moved");
    });
    ASSERT_GT(id, 0);
    facade->deviceLogin(id);
    EXPECT_TRUE(waitFor([&] { return loggedIn(id); }, 15000));
    facade->deviceLogout(id);
}
