// The device users page over the facade and the real library with a
// simulated recorder: a group and a user added, the user changed and its
// password too, both deleted; the device's logins follow each change, and
// every refusal of the device reaches its dialog's toast.
#include "../../system/fleettests/FleetPage.h"
#include "CDeviceConfigWidget.h"
#include "CDeviceTreeWidget.h"
#include "CMessageBox.h"
#include "CUserManagerAddGroup.h"
#include "CUserManagerAddUser.h"
#include "CUserManagerConfig.h"
#include "CUserManagerDeleteGroup.h"
#include "CUserManagerModifyPassword.h"
#include "CUserManagerModifyUser.h"
#include "DevSimFleet.h"
#include "DeviceUserRecord.h"
#include "FancyMessageBox.h"
#include "FleetFacade.h"
#include "SimulatedGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

constexpr char Address[] = "127.0.0.11"; // "Demo NVR"
using R = DeviceUserRecord;

// Tries a login on the simulated device itself, past the page, so the tests see what the device
// really accepts. A login that succeeds is ended at once and leaves no session behind; a refused
// one has nothing to end.
devsim::LoginOutcome login(const QString &user, const QString &password)
{
    const devsim::LoginResult r = devsim::Fleet::instance().login(fleetpage::fleetId(Address), user, password);
    if (r.outcome == devsim::LoginOutcome::Ok)
        devsim::Fleet::instance().logout(fleetpage::fleetId(Address));
    return r.outcome;
}

// Finds a button by its exact text. A miss is recorded as a failure and gives null, which the
// callers do not test for.
QPushButton *button(QWidget *w, const char *text)
{
    for (QPushButton *b : w->findChildren<QPushButton *>())
        if (b->text() == QLatin1String(text))
            return b;
    ADD_FAILURE() << "no button " << text;
    return nullptr;
}

QString toast()
{
    return FancyMessageBox::Instance()->text();
}

// Polls the shared message box until it shows the text. The box keeps its last message, so a text
// expected twice in a row needs the box emptied in between, as withDialog does before each act.
bool toastIs(const QString &text)
{
    return SimulatedGrid::waitFor([&] { return toast() == text; }, 8000);
}

// Clicks the page's button and runs act on the dialog it opens, until the
// dialog closes (a success) or act is done (then it is cancelled).
template <class Dialog> void withDialog(QWidget *page, const char *text, const std::function<void(Dialog *)> &act)
{
    // The click at the end does not return while the dialog is open, so the work is done from a
    // timer that fires inside the dialog's own event loop. ran shows afterwards that a dialog of
    // the expected type did appear.
    bool ran = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto *d = qobject_cast<Dialog *>(QApplication::activeModalWidget());
        // No modal window yet, or one of another type: the next tick looks again.
        if (!d)
            return;
        // Stopped before act runs, because act waits for toasts while events go on, and a further
        // tick would start it a second time.
        timer.stop();
        ran = true;
        FancyMessageBox::showMessage(QString());
        act(d);
        // A refused request leaves the dialog open; rejecting it lets the click return.
        if (d->isVisible())
            d->reject();
    });
    timer.start(5);
    button(page, text)->click();
    EXPECT_TRUE(ran) << text;
}

QStringList users(const CUserManagerConfig *page)
{
    QStringList out;
    for (int row = 0; row < page->userModel()->rowCount(); ++row)
        out.append(page->userModel()->item(row, 1)->text());
    return out;
}

// Reads the group names from the page's raw record, not from a widget, so they change only when
// the page has the device's new data.
QStringList groups(const CUserManagerConfig *page)
{
    const DeviceUserRecord info(page->configBuffer());
    QStringList out;
    for (int j = 0; j < info.groupCount(); ++j)
        out.append(R::text(info.group(j), R::GroupName));
    return out;
}

// A text the combo lacks gives index -1, which clears the selection, so the second assertion
// catches it. A failed assertion leaves only this helper; the caller runs on.
void setCombo(QWidget *d, const char *name, const QString &text)
{
    auto *c = d->findChild<QComboBox *>(name);
    ASSERT_NE(c, nullptr) << name;
    c->setCurrentIndex(c->findText(text));
    ASSERT_EQ(c->currentText(), text) << name;
}

void setEdit(QWidget *d, const char *name, const QString &text)
{
    d->findChild<QLineEdit *>(name)->setText(text);
}

void ok(QWidget *d)
{
    for (QPushButton *b : d->findChildren<QPushButton *>())
        if (b->text() == QLatin1String("OK") || b->text() == QLatin1String("Modify")) {
            b->click();
            return;
        }
    ADD_FAILURE() << "no OK";
}

} // namespace

TEST(UserManagerFleet, AccountsChangedThroughTheDialogsAndTheDevicesLoginsFollow)
{
    auto live = std::make_unique<SimulatedGrid>();
    ASSERT_TRUE(live->addDevice(Address, 34567, "Demo NVR", 10000));
    const int device = live->deviceId();
    fleetfacade::start();
    // Every CMessageBox is answered with 0 and never waits for an operator; the deletions below go
    // ahead on that answer.
    CMessageBox::setExecHook([](CMessageBox &) { return 0; });
    {
        CDeviceConfigWidget window;
        window.resize(1200, 800);
        window.show();
        emit window.deviceTree()->channelClicked(device, -1);
        auto *page = fleetpage::reopen<CUserManagerConfig>(window, 36);
        ASSERT_TRUE(page && page->readSucceeded());
        // The accounts at the start, compared again at the end to show that the test has undone
        // all it added.
        const QStringList accounts = users(page);
        EXPECT_EQ(accounts.mid(0, 2), QStringList({"admin", "tirbo"}));
        EXPECT_EQ(groups(page), QStringList({"admin", "user"}));

        withDialog<CUserManagerAddGroup>(page, "Add Group", [](CUserManagerAddGroup *d) {
            setEdit(d, "lineEditGroup", "night");
            setEdit(d, "lineEditDescribe", "late shift");
            ok(d);
            EXPECT_TRUE(toastIs("Add Group Success!"));
        });
        // The toast can come before the page has read the device's list again. The next dialogs
        // pick the group by name, so the test waits until the page holds it.
        ASSERT_TRUE(SimulatedGrid::waitFor([&] { return groups(page).contains("night"); }, 8000));
        withDialog<CUserManagerAddGroup>(page, "Add Group", [](CUserManagerAddGroup *d) {
            setEdit(d, "lineEditGroup", "night");
            ok(d);
            EXPECT_TRUE(toastIs("This Group is Existing!"));
        });

        withDialog<CUserManagerAddUser>(page, "Add User", [](CUserManagerAddUser *d) {
            setEdit(d, "lineEditUserName", "carl");
            setEdit(d, "lineEditUserPassword", "s3cret");
            setEdit(d, "lineEditConfirmPassword", "s3cret");
            setCombo(d, "comboBoxGroup", "night");
            ok(d);
            EXPECT_TRUE(toastIs("Add User Success!"));
        });
        ASSERT_TRUE(SimulatedGrid::waitFor([&] { return users(page).contains("carl"); }, 8000));
        EXPECT_EQ(login("carl", "s3cret"), devsim::LoginOutcome::Ok);
        EXPECT_EQ(login("carl", "S3cret"), devsim::LoginOutcome::WrongPassword);
        // Only the name is filled in. The two empty passwords agree, so the request gets as far as
        // the device and is refused for its name.
        withDialog<CUserManagerAddUser>(page, "Add User", [](CUserManagerAddUser *d) {
            setEdit(d, "lineEditUserName", "tirbo");
            ok(d);
            EXPECT_TRUE(toastIs("The User is Existing!"));
        });

        withDialog<CUserManagerModifyUser>(page, "Modify User", [](CUserManagerModifyUser *d) {
            setCombo(d, "comboBoxUserName", "carl");
            setEdit(d, "lineEditUser", "carla");
            setEdit(d, "lineEditDescribe", "weekends");
            ok(d);
            EXPECT_TRUE(toastIs("Modify User Success!"));
        });
        ASSERT_TRUE(SimulatedGrid::waitFor([&] { return users(page).contains("carla"); }, 8000));
        EXPECT_FALSE(users(page).contains("carl"));
        EXPECT_EQ(login("carla", "s3cret"), devsim::LoginOutcome::Ok) << "the account keeps its password";
        withDialog<CUserManagerModifyUser>(page, "Modify User", [](CUserManagerModifyUser *d) {
            setCombo(d, "comboBoxUserName", "tirbo");
            setEdit(d, "lineEditUser", "tirbo2");
            ok(d);
            EXPECT_TRUE(toastIs("The User is Reserved!"));
        });

        // One dialog serves both attempts: after the wrong old password it stays open with the new
        // one still entered, so only the old password is typed again.
        withDialog<CUserManagerModifyPassword>(page, "Modify Password", [](CUserManagerModifyPassword *d) {
            setCombo(d, "comboBoxUserName", "carla");
            setEdit(d, "lineEditOldPassword", "wrong");
            setEdit(d, "lineEditNewPassword", "n3w");
            setEdit(d, "lineEditConfirmPassword", "n3w");
            ok(d);
            EXPECT_TRUE(toastIs("The Password is Error!"));
            EXPECT_TRUE(d->isVisible());
            setEdit(d, "lineEditOldPassword", "s3cret");
            ok(d);
            EXPECT_TRUE(toastIs("Modify Password Success!"));
        });
        EXPECT_EQ(login("carla", "n3w"), devsim::LoginOutcome::Ok);
        EXPECT_EQ(login("carla", "s3cret"), devsim::LoginOutcome::WrongPassword);

        // The renamed user still belongs to the group, so the device refuses; the same deletion
        // succeeds further down, once the account is gone.
        withDialog<CUserManagerDeleteGroup>(page, "Delete Group", [](CUserManagerDeleteGroup *d) {
            setCombo(d, "comboBoxGroup", "night");
            ok(d);
            EXPECT_TRUE(toastIs("It exists Users in this Group!"));
        });

        auto *table = page->findChild<QTableView *>("tableViewUser");
        // Delete User works on the selected table row and opens no dialog of its own, so it is
        // clicked directly. Rows are looked up by name each time, as earlier changes may have
        // moved them.
        table->selectRow(int(users(page).indexOf("admin")));
        button(page, "Delete User")->click();
        EXPECT_TRUE(toastIs("Delete User Failed!")) << "the device keeps its own accounts";
        table->selectRow(int(users(page).indexOf("carla")));
        button(page, "Delete User")->click();
        EXPECT_TRUE(toastIs("Delete User Success!"));
        ASSERT_TRUE(SimulatedGrid::waitFor([&] { return !users(page).contains("carla"); }, 8000));
        // The outcome tells a removed account from one whose password merely changed, which would
        // give WrongPassword.
        EXPECT_EQ(login("carla", "n3w"), devsim::LoginOutcome::UnknownUser);

        withDialog<CUserManagerDeleteGroup>(page, "Delete Group", [](CUserManagerDeleteGroup *d) {
            setCombo(d, "comboBoxGroup", "night");
            ok(d);
            EXPECT_TRUE(toastIs("Delete Group Success!"));
        });
        ASSERT_TRUE(SimulatedGrid::waitFor([&] { return !groups(page).contains("night"); }, 8000));
        EXPECT_EQ(users(page), accounts);
    }
    // The hook is static and would otherwise stay in force for later tests. The windows are
    // already gone here, before the facade and the device are taken down.
    CMessageBox::setExecHook(nullptr);
    fleetfacade::detach();
    live.reset();
    fleetfacade::stop();
}
