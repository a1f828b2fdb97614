// The device users page on the fake host: the user table, the limits that
// keep the dialogs shut, Delete User, the answers relayed to the dialogs and
// the re-read after each success, and the security question button.
#include "CUserManagerAddUser.h"
#include "CUserManagerSafeQuestion.h"
#include "FancyMessageBox.h"
#include "UsersPageFixture.h"

#include <QStandardItemModel>
#include <QTableView>

using namespace userstest;
using R = DeviceUserRecord;

namespace {

// Reads one model column from the top row down, so comparing the result with a list checks the
// order and the number of rows together. Every row must have an item in column c, since the
// pointer is used unchecked.
QStringList column(const CUserManagerConfig *page, int c)
{
    QStringList out;
    for (int row = 0; row < page->userModel()->rowCount(); ++row)
        out.append(page->userModel()->item(row, c)->text());
    return out;
}

// Names run from u0 to u(n-1), so no two entries share a name and a lookup by name finds one user.
QList<User> manyUsers(int n)
{
    QList<User> users;
    for (int i = 0; i < n; ++i)
        users.append({QStringLiteral("u%1").arg(i), "user", {"Monitor_01"}});
    return users;
}

// The index is a table row, not a record entry; the two differ once "default" is hidden.
void selectRow(CUserManagerConfig *page, int row)
{
    page->findChild<QTableView *>("tableViewUser")->selectRow(row);
}

} // namespace

class UserManagerConfigTest : public UsersPageFixture
{
};

TEST_F(UserManagerConfigTest, DefaultUserIsListedOnlyForTheDevice)
{
    // Channel 2 hides "default", while -1, the device itself, shows it.
    CUserManagerConfig *page = openWith(standardRecord(), 2);
    EXPECT_EQ(column(page, 0), QStringList({"1", "2", "3"})) << "numbers count the shown rows";
    EXPECT_EQ(column(page, 1), QStringList({"admin", "ann", "bob"}));
    EXPECT_EQ(column(page, 2), QStringList({"admin", "user", "guest"}));
    EXPECT_EQ(page->userModel()->item(1, 0)->data(Qt::ToolTipRole).toString(), "ann");
    EXPECT_EQ(page->userModel()->item(1, 0)->data(Qt::StatusTipRole).toString(), "user");

    page = openWith(standardRecord(), -1);
    EXPECT_EQ(column(page, 1), QStringList({"admin", "default", "ann", "bob"}));

    // Only the exact name is hidden.
    page = openWith(userRecord({}, {}, {{"default", "g"}, {"Default", "g"}}), 1);
    // "default" is dropped before rows are numbered, so the remaining "Default" gets number 1
    // although it is entry 1, the second, in the record.
    EXPECT_EQ(column(page, 1), QStringList({"Default"}));
    EXPECT_EQ(column(page, 0), QStringList({"1"}));
}

TEST_F(UserManagerConfigTest, CountsBeyondTheRecordsRoomAreClamped)
{
    QByteArray record = userRecord(deviceRights(), {}, manyUsers(60));
    // The counts are overwritten after the builder has stored the true ones, so 60 real entries
    // stay behind a count of 100000. The page must stop at 60 rows, and a negative group count
    // must read as 0.
    putInt(record, R::UserNum, 100000);
    putInt(record, R::GroupNum, -5);
    CUserManagerConfig *page = openWith(record);
    EXPECT_EQ(page->userModel()->rowCount(), 60);
    EXPECT_EQ(DeviceUserRecord(page->configBuffer()).groupCount(), 0);
}

TEST_F(UserManagerConfigTest, AnswersForAnotherDeviceOrChannelChangeNothing)
{
    host().addDevice(2, 1, 0, 8);
    CUserManagerConfig *page = openWith(standardRecord(), -1);
    // QByteArray makes its own copy of the bytes here; a view of the page's buffer would compare
    // equal to itself whatever happened.
    const QByteArray before(page->configBuffer(), R::InfoLength);
    // An all-zero record has a user count of 0, so accepting any of these answers would empty the
    // table and show up below.
    char other[R::InfoLength] = {};
    // The first answer has the wrong device, the second the right device but channel 3. The third
    // goes straight to the slot with the re-read type, which must pass the same test.
    emit window().updateConfig(CUserManagerConfig::Type, 2, -1, other, 1);
    emit window().updateConfig(CUserManagerConfig::Type, 1, 3, other, 1);
    page->onUpdateUserManagerInfo(2, -1, CUserManagerConfig::RereadType, other, 1);
    settle();
    EXPECT_EQ(QByteArray(page->configBuffer(), R::InfoLength), before);
    EXPECT_EQ(page->userModel()->rowCount(), 4);
    confharness::PageCase c = confharness::PageCase::forFunction(36, CUserManagerConfig::Type, R::InfoLength);
    c.channel = -1;
    EXPECT_TRUE(checkIgnoresForeignAnswers(c));
}

TEST_F(UserManagerConfigTest, UserAndGroupLimitsKeepTheDialogsShut)
{
    struct Case
    {
        const char *button;
        int users, groups;
        QString toast; // empty: the dialog opens
    };
    // The rows sit on both sides of each limit: 58 users open the dialog and 59 do not, 48 groups
    // open it and 49 do not. The other count stays at 1 so that only one limit is in play.
    const Case cases[] = {
        {"Add User", 58, 1, ""},
        {"Add User", 59, 1, "The number of users isn't more than 60 !"},
        {"Add User", 60, 1, "The number of users isn't more than 60 !"},
        {"Add Group", 1, 48, ""},
        {"Add Group", 1, 49, "The number of groups isn't more than 50 !"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button + std::string(" ") + std::to_string(c.users) + "/" + std::to_string(c.groups));
        QList<Group> groups;
        for (int j = 0; j < c.groups; ++j)
            groups.append({QStringLiteral("g%1").arg(j), "", {"Monitor_01"}});
        CUserManagerConfig *page = openWith(userRecord(deviceRights(), groups, manyUsers(c.users)));
        // Blanks the last message, because the 59 and 60 rows expect the same text and a leftover
        // one would hide a missing toast.
        FancyMessageBox::showMessage(QString());
        if (c.toast.isEmpty()) {
            // The dialog is rejected from the callback so that its modal run ends and the loop can
            // go on.
            runDialog<QDialog>(page, c.button, [](QDialog *d) { d->reject(); });
        } else {
            button(page, c.button)->click();
            EXPECT_EQ(lastToast(), c.toast);
            EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        }
    }
}

TEST_F(UserManagerConfigTest, DeleteUserAsksAndSendsTheWholeEntry)
{
    CUserManagerConfig *page = openWith(standardRecord(), 2);
    button(page, "Delete User")->click();
    EXPECT_EQ(lastToast(), "Please Select One User!");
    EXPECT_TRUE(questions.isEmpty());

    selectRow(page, 1); // "ann", entry 2 of the record behind the hidden "default"
    // Here 1 answers No and 0 answers Yes.
    answer = 1;
    button(page, "Delete User")->click();
    settle();
    EXPECT_EQ(questions, QStringList({"Are you sure to delete this User?"}));
    EXPECT_TRUE(writesOf(CUserManagerConfig::DeleteUserType).isEmpty()) << "No sends nothing";

    answer = 0;
    // Taken just before the click, so the reads done while opening the page do not count. The row
    // selected above is still selected for this second try.
    const int rereads = readsOf(CUserManagerConfig::RereadType);
    button(page, "Delete User")->click();
    settle();
    const auto writes = writesOf(CUserManagerConfig::DeleteUserType);
    ASSERT_EQ(writes.size(), 1);
    EXPECT_EQ(writes[0].channel, 2);
    // The write must carry all UserLength bytes of entry 2. Using table row 1 as the entry index
    // would send "default" instead of "ann".
    EXPECT_EQ(writes[0].record, standardRecord().mid(int(R::UserList) + 2 * R::UserLength, R::UserLength));
    EXPECT_EQ(lastToast(), "Delete User Success!");
    EXPECT_EQ(readsOf(CUserManagerConfig::RereadType), rereads + 1) << "a success reads the record again";
}

TEST_F(UserManagerConfigTest, DeleteUserOfANameNoLongerInTheRecordSendsNothing)
{
    CUserManagerConfig *page = openWith(standardRecord());
    // With "default" listed, row 3 is "bob", who is also entry 3 of the record.
    selectRow(page, 3);
    // The record changed under the table (a re-read that did not refill it).
    char *data = const_cast<char *>(page->configBuffer());
    // Renames entry 3 in the page's own buffer while the table still shows "bob", so the search by
    // name finds nothing.
    RecordField::setText(data, R::InfoLength, R::UserList + 3 * R::UserLength + R::UserName, 32, "carl");
    button(page, "Delete User")->click();
    settle();
    // The lookup comes before the question, so the user is not asked about an entry that cannot be
    // sent.
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_TRUE(writesOf(CUserManagerConfig::DeleteUserType).isEmpty());
}

TEST_F(UserManagerConfigTest, FailedWritesKeepTheRecordAndDoNotReread)
{
    CUserManagerConfig *page = openWith(standardRecord());
    selectRow(page, 2);
    // A negative save result makes the host refuse the write; the page must then show the failure
    // and skip the re-read.
    host().saveResult = -1008;
    const int rereads = readsOf(CUserManagerConfig::RereadType);
    button(page, "Delete User")->click();
    settle();
    EXPECT_EQ(lastToast(), "Delete User Failed!");
    EXPECT_EQ(readsOf(CUserManagerConfig::RereadType), rereads);
    EXPECT_EQ(page->userModel()->rowCount(), 4);
}

TEST_F(UserManagerConfigTest, ResultsAreRelayedOnlyForThePagesDeviceAndChannel)
{
    CUserManagerConfig *page = openWith(standardRecord(), 1);
    QList<int> relayed;
    // The braced list has one element type, so all six signals must keep the same signature. They
    // share one list, which records the order of arrival.
    for (auto signal : {&CUserManagerConfig::updateAddUserResult, &CUserManagerConfig::updateAddGroupResult,
                        &CUserManagerConfig::updateModifyUserResult, &CUserManagerConfig::updateModifyGroupResult,
                        &CUserManagerConfig::updateModifyPasswordResult, &CUserManagerConfig::updateDeleteGroupResult})
        QObject::connect(page, signal, [&relayed](int r) { relayed.append(r); });
    const int rereads = readsOf(CUserManagerConfig::RereadType);
    // One result has the wrong device and the other the wrong channel, so each half of the check
    // is tried alone.
    page->onUpdateUserManagerResult(2, 1, 55, 1);
    page->onUpdateUserManagerResult(1, -1, 56, 1);
    settle();
    EXPECT_TRUE(relayed.isEmpty());
    EXPECT_EQ(readsOf(CUserManagerConfig::RereadType), rereads);

    // Only type 58 fails. Its -1007 must arrive unchanged in fourth place and cause no re-read,
    // which gives six relayed results but five re-reads.
    for (int type : {55, 56, 57, 58, 59, 61})
        page->onUpdateUserManagerResult(1, 1, type, type == 58 ? -1007 : 1);
    settle();
    EXPECT_EQ(relayed, QList<int>({1, 1, 1, -1007, 1, 1}));
    EXPECT_EQ(readsOf(CUserManagerConfig::RereadType), rereads + 5) << "one re-read per success";
}

TEST_F(UserManagerConfigTest, RefreshShowsTheDevicesNewList)
{
    CUserManagerConfig *page = openWith(standardRecord());
    host().setRecord(1, -1, CUserManagerConfig::RereadType,
                     userRecord(deviceRights(), {{"user", "", {"Monitor_01"}}}, {{"zed", "user"}}));
    button(page, "Refresh")->click();
    settle();
    EXPECT_EQ(column(page, 1), QStringList({"zed"}));

    // A failed re-read leaves the page as it was.
    host().readResult = -1;
    // The host now holds the four standard users, so a page that ignored the failed result would
    // show them instead of "zed".
    host().setRecord(1, -1, CUserManagerConfig::RereadType, standardRecord());
    button(page, "Refresh")->click();
    settle();
    EXPECT_EQ(column(page, 1), QStringList({"zed"}));
    EXPECT_TRUE(button(page, "Add User")->isEnabled());
}

TEST_F(UserManagerConfigTest, FailedReadLeavesOnlyCancel)
{
    // Set before the page opens, so that its very first read fails; a later failure, as in the
    // refresh test, leaves the buttons enabled.
    host().readResult = 0;
    QByteArray ability(204, '\0');
    host().setRecord(1, -1, 0, ability);
    bind(1, -1);
    auto *page = qobject_cast<CUserManagerConfig *>(open(36));
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(button(page, "Add User")->isEnabled());
    EXPECT_FALSE(button(page, "Delete User")->isEnabled());
    EXPECT_TRUE(button(page, "Cancel")->isEnabled());
}

TEST_F(UserManagerConfigTest, SafeQuestionButtonFollowsTheAbilityAndOpensOneWindow)
{
    CUserManagerConfig *page = openWith(standardRecord(), -1, false);
    EXPECT_TRUE(button(page, "SafeQuestion")->isHidden());
    page = openWith(standardRecord(), -1, true);
    EXPECT_FALSE(button(page, "SafeQuestion")->isHidden());
    button(page, "SafeQuestion")->click();
    settle();
    CUserManagerSafeQuestion *window = page->safeQuestion();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    // Without a parent it is a top-level window, and the page does not delete it as a child.
    EXPECT_EQ(window->parent(), nullptr);
    window->hide();
    button(page, "SafeQuestion")->click();
    // The second click must show the same object again, not build another.
    EXPECT_EQ(page->safeQuestion(), window);
    EXPECT_TRUE(window->isVisible());
    window->hide();
}

TEST_F(UserManagerConfigTest, AuthorityListHasTheDevicesHundredNames)
{
    const UserAuthorityList list = UserAuthorityList::build();
    ASSERT_EQ(list.names.size(), 100);
    ASSERT_EQ(list.display.size(), 100);
    EXPECT_EQ(list.names.first(), "Account");
    EXPECT_EQ(list.names.last(), "ImExport");
    EXPECT_EQ(list.names.indexOf("Monitor_32") - list.names.indexOf("Monitor_01"), 31);
    // The order is not numeric: Replay_16 stands between Replay_20 and Replay_21, so sorting the
    // names would break this.
    EXPECT_EQ(list.names.indexOf("Replay_16"), list.names.indexOf("Replay_20") + 1);
    EXPECT_EQ(list.names.indexOf("Replay_21"), list.names.indexOf("Replay_16") + 1);
    // removeDuplicates changes the list in place and returns how many it removed, hence the copy.
    QStringList unique = list.names;
    EXPECT_EQ(unique.removeDuplicates(), 0);
    EXPECT_EQ(list.displayOf("Monitor_05"), list.display[list.names.indexOf("Monitor_05")]);
    EXPECT_EQ(list.displayOf("CloudUpgrade"), "CloudUpgrade");
}
