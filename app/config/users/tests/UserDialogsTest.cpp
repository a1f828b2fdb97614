// The group, user, password and delete-group dialogs, run from the device
// users page on the fake host: what each sends, the checks before sending
// with their exact messages, the device's answers as toasts, and the
// request that stays intact when the dialog is cancelled before its answer.
#include "CUserManagerAddGroup.h"
#include "CUserManagerAddUser.h"
#include "CUserManagerDeleteGroup.h"
#include "CUserManagerModifyPassword.h"
#include "CUserManagerModifyUser.h"
#include "CUserManagerSafeQuestion.h"
#include "FancyMessageBox.h"
#include "UsersPageFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>

using namespace userstest;
using R = DeviceUserRecord;

namespace {

const QString GroupRule = "Group name can not contain .[ ] %\\ can not begin with &, also can not be empty";
const QString UserRule = "User name can not contain .[ ] %\\ can not begin with &, also can not be empty";

QLineEdit *edit(QWidget *d, const char *name)
{
    auto *e = d->findChild<QLineEdit *>(name);
    EXPECT_NE(e, nullptr) << name;
    return e;
}

QComboBox *combo(QWidget *d, const char *name)
{
    auto *c = d->findChild<QComboBox *>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// The model behind the dialog's rights table: column 0 carries the tick, column 1 the display
// text. The helpers below read and set the ticks here, without going through mouse clicks.
QStandardItemModel *rights(QWidget *d)
{
    return qobject_cast<QStandardItemModel *>(d->findChild<QTableView *>("tableViewRight")->model());
}

// The display texts of the ticked rows, top to bottom. These are the texts shown, not the names
// sent to the device, so expectations pass known rights through displayOf.
QStringList tickedTexts(QWidget *d)
{
    QStringList out;
    QStandardItemModel *m = rights(d);
    for (int row = 0; row < m->rowCount(); ++row)
        if (m->item(row, 0)->checkState() == Qt::Checked)
            out.append(m->item(row, 1)->text());
    return out;
}

QStringList rowTexts(QWidget *d)
{
    QStringList out;
    QStandardItemModel *m = rights(d);
    for (int row = 0; row < m->rowCount(); ++row)
        out.append(m->item(row, 1)->text());
    return out;
}

void tick(QWidget *d, int row, bool on)
{
    rights(d)->item(row, 0)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

// The dialogs name their confirming button either "OK" or "Modify"; the first one found is taken.
QPushButton *okOf(QWidget *d)
{
    for (QPushButton *b : d->findChildren<QPushButton *>())
        if (b->text() == QLatin1String("OK") || b->text() == QLatin1String("Modify"))
            return b;
    ADD_FAILURE() << "no OK";
    return nullptr;
}

QPushButton *cancelOf(QWidget *d)
{
    for (QPushButton *b : d->findChildren<QPushButton *>())
        if (b->text() == QLatin1String("Cancel"))
            return b;
    ADD_FAILURE() << "no Cancel";
    return nullptr;
}

} // namespace

class UserDialogsTest : public UsersPageFixture
{
};

// Runs every name through three dialogs and expects the same verdict from each, then looks at what
// was sent: one record per dialog for a valid name, none for a refused one.
TEST_F(UserDialogsTest, NameRulesAsTheDialogsApplyThem)
{
    struct Case
    {
        QString name;
        bool valid;
    };
    // An ampersand is refused only at the start, so "a&b" passes and "&ab" does not. Blanks around
    // a name are allowed and stay in it, but a name of blanks alone counts as empty.
    const Case names[] = {
        {" ab ", true}, {"a&b", true},   {"&ab", false},  {"a.b", false}, {"a[b", false}, {"a]b", false},
        {"a%b", false}, {"a\"b", false}, {"a\\b", false}, {"", false},    {"   ", false}, {"Ünïcode", true},
    };
    CUserManagerConfig *page = openWith(standardRecord());
    for (const Case &c : names) {
        SCOPED_TRACE(c.name.toStdString());
        // One page serves all the names, so the writes are dropped for each; otherwise the counts
        // below would add up over the cases.
        host().forget();
        // The group dialog in add mode, the add user dialog, the modify user
        // dialog: each refuses with its own text, or sends the name as typed.
        runDialog<CUserManagerAddGroup>(page, "Add Group", [&](CUserManagerAddGroup *d) {
            FancyMessageBox::showMessage(QString());
            edit(d, "lineEditGroup")->setText(c.name);
            okOf(d)->click();
            settle();
            EXPECT_EQ(lastToast(), c.valid ? QString("Add Group Success!") : GroupRule);
        });
        runDialog<CUserManagerAddUser>(page, "Add User", [&](CUserManagerAddUser *d) {
            FancyMessageBox::showMessage(QString());
            edit(d, "lineEditUserName")->setText(c.name);
            okOf(d)->click();
            settle();
            EXPECT_EQ(lastToast(), c.valid ? QString("Add User Success!") : UserRule);
        });
        runDialog<CUserManagerModifyUser>(page, "Modify User", [&](CUserManagerModifyUser *d) {
            FancyMessageBox::showMessage(QString());
            edit(d, "lineEditUser")->setText(c.name);
            okOf(d)->click();
            settle();
            EXPECT_EQ(lastToast(), c.valid ? QString("Modify User Success!") : UserRule);
        });
        settle();
        // As used here, 56 carries a new group, 55 a new user and 57 a changed user.
        EXPECT_EQ(writesOf(56).size(), c.valid ? 1 : 0);
        EXPECT_EQ(writesOf(55).size(), c.valid ? 1 : 0);
        EXPECT_EQ(writesOf(57).size(), c.valid ? 1 : 0);
        if (c.valid) {
            EXPECT_EQ(textAt(writesOf(56)[0].record, R::GroupName), c.name) << "sent as typed";
            EXPECT_EQ(textAt(writesOf(55)[0].record, R::UserName), c.name);
            // A modify record starts with 32 bytes for the name the account has now, and the full
            // user entry follows. Each offset into that entry is therefore moved by 32.
            EXPECT_EQ(textAt(writesOf(57)[0].record, 32 + R::UserName), c.name);
        }
    }
}

TEST_F(UserDialogsTest, ChecksBeforeSendingGiveTheirMessages)
{
    struct Case
    {
        const char *button;
        std::function<void(QWidget *)> fill;
        QString message;
        // The write type that must not turn up, as the refusal comes before anything is sent.
        int type;
    };
    const auto untickAll = [](QWidget *d) {
        // The box acts only when its state changes. Ticking it first makes sure that the second
        // call is a change, whatever the state before, and so clears every row.
        d->findChild<QCheckBox *>("checkBoxSelectAll")->setChecked(true),
            d->findChild<QCheckBox *>("checkBoxSelectAll")->setChecked(false);
    };
    const Case cases[] = {
        {"Add User",
         [](QWidget *d) {
             edit(d, "lineEditUserName")->setText("carl");
             edit(d, "lineEditUserPassword")->setText("Secret");
             edit(d, "lineEditConfirmPassword")->setText("secret");
         },
         "The Password is not the same with the Confirm Password !", 55},
        {"Modify Password",
         [](QWidget *d) {
             edit(d, "lineEditNewPassword")->setText("abc1");
             edit(d, "lineEditConfirmPassword")->setText("abc2");
         },
         "The New Password is not the same with the Confirm Password !", 59},
        {"Add Group",
         [&](QWidget *d) {
             edit(d, "lineEditGroup")->setText("night");
             untickAll(d);
         },
         "Empty Authority", 56},
        {"Modify Group", [&](QWidget *d) { untickAll(d); }, "Empty Authority", 58},
        {"Add User",
         [&](QWidget *d) {
             edit(d, "lineEditUserName")->setText("carl");
             untickAll(d);
         },
         "Empty Authority", 55},
        {"Modify User", [&](QWidget *d) { untickAll(d); }, "Empty Authority", 57},
    };
    CUserManagerConfig *page = openWith(standardRecord());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        // QDialog as the type takes whichever dialog the button opens. There is no settle() before
        // the toast is read, so the message has to come from the dialog's own check and not from
        // an answer of the host.
        runDialog<QDialog>(page, c.button, [&](QDialog *d) {
            c.fill(d);
            okOf(d)->click();
            EXPECT_EQ(lastToast(), c.message);
            EXPECT_TRUE(d->isVisible()) << "the dialog stays open with its entries";
        });
        EXPECT_TRUE(writesOf(c.type).isEmpty());
    }
}

// Puts each result code through five dialogs. The codes with a text of their own read the same
// everywhere, while 0 and -1010 fall back to the failure text of the dialog in question.
TEST_F(UserDialogsTest, EachDialogShowsTheDevicesAnswer)
{
    struct Case
    {
        int result;
        QString addGroup, modifyGroup, addUser, modifyUser, password;
    };
    const Case cases[] = {
        {1, "Add Group Success!", "Modify Group Success!", "Add User Success!", "Modify User Success!",
         "Modify Password Success!"},
        {-1, "Unknown Error!", "Unknown Error!", "Unknown Error!", "Unknown Error!", "Unknown Error!"},
        {-1006, "The User is Existing!", "The User is Existing!", "The User is Existing!", "The User is Existing!",
         "The User is Existing!"},
        {-1007, "This Group is Existing!", "This Group is Existing!", "This Group is Existing!",
         "This Group is Existing!", "This Group is Existing!"},
        {-1008, "The User is not Existing!", "The User is not Existing!", "The User is not Existing!",
         "The User is not Existing!", "The User is not Existing!"},
        {-1009, "The Password is Error!", "The Password is Error!", "The Password is Error!", "The Password is Error!",
         "The Password is Error!"},
        {-1011, "The User is Reserved!", "The User is Reserved!", "The User is Reserved!", "The User is Reserved!",
         "The User is Reserved!"},
        {-1010, "Add Group Failed!", "Modify Group Failed!", "Add User Failed!", "Modify User Failed!",
         "Modify Password Failed!"},
        {0, "Add Group Failed!", "Modify Group Failed!", "Add User Failed!", "Modify User Failed!",
         "Modify Password Failed!"},
    };
    CUserManagerConfig *page = openWith(standardRecord(), 1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.result);
        // The host answers each write of this round with the code, so one page can be used for all
        // of them.
        host().saveResult = c.result;
        const std::pair<const char *, QString> runs[] = {{"Add Group", c.addGroup},
                                                         {"Modify Group", c.modifyGroup},
                                                         {"Add User", c.addUser},
                                                         {"Modify User", c.modifyUser},
                                                         {"Modify Password", c.password}};
        for (const auto &[text, toast] : runs) {
            SCOPED_TRACE(text);
            runDialog<QDialog>(page, text, [&](QDialog *d) {
                // Only an empty group name is filled in: the modify dialog already shows the
                // chosen group's name, and the add dialog starts without one. The password dialog
                // needs no entries, since its two empty new passwords agree.
                if (auto *group = d->findChild<QLineEdit *>("lineEditGroup"); group && group->text().isEmpty())
                    group->setText("night");
                if (auto *user = d->findChild<QLineEdit *>("lineEditUserName"))
                    user->setText("carl");
                okOf(d)->click();
                settle();
                EXPECT_EQ(lastToast(), toast);
                // Only a positive result closes the dialog. 0 and the negative codes leave it
                // open, and the operator can correct the entries.
                EXPECT_EQ(d->isVisible(), c.result <= 0) << "a success closes the dialog";
            });
        }
    }
}

TEST_F(UserDialogsTest, GroupDialogAddsWithEveryRightAndModifiesTheChosenGroup)
{
    CUserManagerConfig *page = openWith(standardRecord());
    const UserAuthorityList &names = page->authority();
    runDialog<CUserManagerAddGroup>(page, "Add Group", [&](CUserManagerAddGroup *d) {
        EXPECT_EQ(d->windowTitle(), "Add Group Dlg");
        EXPECT_TRUE(combo(d, "comboBoxGroupName")->isHidden());
        EXPECT_TRUE(edit(d, "lineEditGroup")->text().isEmpty());
        EXPECT_EQ(rowTexts(d).size(), deviceRights().size());
        EXPECT_EQ(rowTexts(d)[1], names.displayOf("Monitor_01"));
        EXPECT_EQ(rowTexts(d).last(), "CloudUpgrade") << "a right without text shows its name";
        EXPECT_EQ(tickedTexts(d), rowTexts(d));
        edit(d, "lineEditGroup")->setText("night");
        edit(d, "lineEditDescribe")->setText("late shift");
        // Rows 0 and 4 are taken out of a list that starts fully ticked. The record sent then
        // holds the remaining rights in row order, by their device names and not by the texts
        // shown.
        tick(d, 0, false);
        tick(d, 4, false);
        okOf(d)->click();
    });
    ASSERT_EQ(writesOf(56).size(), 1);
    const QByteArray added = writesOf(56)[0].record;
    EXPECT_EQ(added.size(), R::GroupLength);
    EXPECT_EQ(textAt(added, R::GroupName), "night");
    EXPECT_EQ(textAt(added, R::GroupMemo), "late shift");
    EXPECT_EQ(rightsAt(added, 0, R::GroupRights),
              QStringList({"Monitor_01", "Monitor_02", "Replay_01", "CloudUpgrade"}));

    runDialog<CUserManagerAddGroup>(page, "Modify Group", [&](CUserManagerAddGroup *d) {
        EXPECT_EQ(d->windowTitle(), "Modify Group Dlg");
        EXPECT_FALSE(combo(d, "comboBoxGroupName")->isHidden());
        EXPECT_EQ(edit(d, "lineEditGroup")->text(), "admin");
        EXPECT_EQ(tickedTexts(d).size(), deviceRights().size());
        // Choosing another group refills the name, the description and the ticks, so the edits
        // that are to be sent come after it.
        combo(d, "comboBoxGroupName")->setCurrentIndex(1);
        EXPECT_EQ(edit(d, "lineEditGroup")->text(), "user");
        EXPECT_EQ(edit(d, "lineEditDescribe")->text(), "viewers");
        // The group's right the device no longer lists has no row.
        EXPECT_EQ(tickedTexts(d), QStringList({names.displayOf("Monitor_01"), names.displayOf("Replay_01")}));
        edit(d, "lineEditGroup")->setText("viewers");
        tick(d, 4, true);
        okOf(d)->click();
    });
    ASSERT_EQ(writesOf(58).size(), 1);
    const QByteArray modified = writesOf(58)[0].record;
    EXPECT_EQ(modified.size(), R::ModifyGroupLength);
    // The old name in front tells the device which group is meant; the new one stands in the entry
    // behind it, 32 bytes further on.
    EXPECT_EQ(textAt(modified, 0), "user");
    EXPECT_EQ(textAt(modified, 32 + R::GroupName), "viewers");
    // The list is built from the ticked rows: the two the group had, plus row 4. The right without
    // a row is gone from the group once this is saved.
    EXPECT_EQ(rightsAt(modified, 32, 32 + R::GroupRights), QStringList({"Monitor_01", "Replay_01", "QueryLog"}));
}

TEST_F(UserDialogsTest, AddUserSendsTheGroupsTickedRightsAndThePasswordAsTyped)
{
    CUserManagerConfig *page = openWith(standardRecord());
    const UserAuthorityList &names = page->authority();
    runDialog<CUserManagerAddUser>(page, "Add User", [&](CUserManagerAddUser *d) {
        EXPECT_EQ(d->windowTitle(), "Add User Dlg");
        EXPECT_TRUE(d->findChild<QCheckBox *>("checkBoxSharable")->isChecked());
        EXPECT_EQ(combo(d, "comboBoxGroup")->currentText(), "admin");
        // The group comes first, because choosing it replaces the rows of the rights table and
        // with them any ticks set before.
        combo(d, "comboBoxGroup")->setCurrentIndex(1);
        // The rows are the chosen group's rights, not the device's whole list, so a new user can
        // be given only what the group holds. That includes a right the device no longer lists.
        EXPECT_EQ(rowTexts(d),
                  QStringList({names.displayOf("Monitor_01"), names.displayOf("Replay_01"), "Gone_Right"}));
        EXPECT_EQ(tickedTexts(d), QStringList({names.displayOf("Monitor_01"), names.displayOf("Replay_01")}))
            << "a right the device does not know starts unticked";
        edit(d, "lineEditUserName")->setText("carl");
        edit(d, "lineEditUserPassword")->setText("Pa ss%1");
        edit(d, "lineEditConfirmPassword")->setText("Pa ss%1");
        edit(d, "lineEditDescribe")->setText("weekends");
        d->findChild<QCheckBox *>("checkBoxSharable")->setChecked(false);
        // Row 0 is switched off and row 2 on, which leaves Replay_01 and Gone_Right. A right that
        // starts unticked can still be granted by hand.
        tick(d, 0, false);
        tick(d, 2, true);
        okOf(d)->click();
    });
    ASSERT_EQ(writesOf(55).size(), 1);
    const QByteArray u = writesOf(55)[0].record;
    EXPECT_EQ(u.size(), R::UserLength);
    EXPECT_EQ(textAt(u, R::UserName), "carl");
    EXPECT_EQ(textAt(u, R::UserPassword), "Pa ss%1");
    EXPECT_EQ(textAt(u, R::UserGroupName), "user");
    EXPECT_EQ(textAt(u, R::UserMemo), "weekends");
    EXPECT_EQ(rightsAt(u, 0, R::UserRights), QStringList({"Replay_01", "Gone_Right"}));
    EXPECT_EQ(u[int(R::UserReserved)], 0);
    EXPECT_EQ(u[int(R::UserSharable)], 0);
    // The comparison covers the whole request and not just the password field, so the name and the
    // rights have to be wiped as well.
    EXPECT_EQ(QByteArray(page->addUserDialog()->requestBuffer(), R::UserLength), QByteArray(R::UserLength, '\0'))
        << "no password left behind after the device took it";
}

TEST_F(UserDialogsTest, CancelBeforeTheAnswerLeavesThePendingRequestIntact)
{
    CUserManagerConfig *page = openWith(standardRecord());
    // The host now keeps each write unanswered until answerWrite is called, which lets the test
    // act while a request is still under way.
    host().answerWrites = false;
    CUserManagerAddUser *dialog = page->addUserDialog();
    runDialog<CUserManagerAddUser>(page, "Add User", [&](CUserManagerAddUser *d) {
        edit(d, "lineEditUserName")->setText("carl");
        okOf(d)->click();
        // Cancel comes while the request is pending. Closing must neither free nor clear the
        // buffer, because its answer is still to come.
        cancelOf(d)->click();
        EXPECT_FALSE(d->isVisible());
    });
    ASSERT_EQ(writesOf(55).size(), 1);
    const QByteArray sent = writesOf(55)[0].record;
    EXPECT_EQ(QByteArray(dialog->requestBuffer(), R::UserLength), sent) << "Cancel released nothing";

    // A new showing gets fresh buffers and keeps the unanswered one.
    const char *pending = dialog->requestBuffer();
    // Opening the dialog again sets the old request aside and starts a new one, so the fields are
    // empty while the old buffer keeps its bytes. The raw pointer taken above stays valid only as
    // long as that request is retired and unanswered.
    runDialog<CUserManagerAddUser>(page, "Add User", [&](CUserManagerAddUser *d) {
        EXPECT_EQ(d->retiredRequests(), 1);
        EXPECT_NE(d->requestBuffer(), pending);
        EXPECT_TRUE(edit(d, "lineEditUserName")->text().isEmpty());
        d->reject();
    });
    EXPECT_EQ(QByteArray(pending, R::UserLength), sent);
    // The late answer arrives with the dialog closed and still gives its toast. It also releases
    // the request set aside, taking the count from 1 to 0, so the old pointer must not be read
    // after this.
    host().answerWrite(1, -1, 55, 1);
    settle();
    EXPECT_EQ(lastToast(), "Add User Success!");
    EXPECT_EQ(dialog->retiredRequests(), 0);
}

TEST_F(UserDialogsTest, DeleteGroupAsksAndDropsTheGroupThatWasSent)
{
    CUserManagerConfig *page = openWith(standardRecord());
    host().answerWrites = false;
    runDialog<CUserManagerDeleteGroup>(page, "Delete Group", [&](CUserManagerDeleteGroup *d) {
        EXPECT_EQ(d->windowTitle(), "Delete Group Dlg");
        EXPECT_TRUE(edit(d, "lineEditDescribe")->isHidden());
        combo(d, "comboBoxGroup")->setCurrentIndex(2);
        EXPECT_EQ(edit(d, "lineEditGroupName")->text(), "guest");
        // The fixture's message box gives this value as the operator's reply: 1 is No, 0 is Yes.
        answer = 1;
        okOf(d)->click();
        EXPECT_TRUE(writesOf(61).isEmpty()) << "No sends nothing";
        answer = 0;
        edit(d, "lineEditGroupName")->setText("admin"); // the edit is never read
        okOf(d)->click();
        settle();
        ASSERT_EQ(writesOf(61).size(), 1);
        // The request is the whole group entry as the device sent it, cut from the page's record
        // at index 2, and not something put together from the fields.
        EXPECT_EQ(writesOf(61)[0].record, standardRecord().mid(int(R::GroupList) + 2 * R::GroupLength, R::GroupLength));
        // The answer comes after the operator chose another group.
        combo(d, "comboBoxGroup")->setCurrentIndex(1);
        host().answerWrite(1, -1, 61, 1);
        settle();
        EXPECT_EQ(lastToast(), "Delete Group Success!");
        EXPECT_TRUE(d->isVisible()) << "the dialog stays for the next group";
        QStringList left;
        for (int i = 0; i < combo(d, "comboBoxGroup")->count(); ++i)
            left.append(combo(d, "comboBoxGroup")->itemText(i));
        EXPECT_EQ(left, QStringList({"admin", "user"}));
        EXPECT_EQ(edit(d, "lineEditGroupName")->text(), "admin");

        // Users still in it: the group stays.
        combo(d, "comboBoxGroup")->setCurrentIndex(1);
        // Three refusals follow for the same group. Each has its own text, and the entry stays in
        // the list because only a success removes it.
        okOf(d)->click();
        host().answerWrite(1, -1, 61, -1013);
        settle();
        EXPECT_EQ(lastToast(), "It exists Users in this Group!");
        EXPECT_EQ(combo(d, "comboBoxGroup")->count(), 2);
        okOf(d)->click();
        host().answerWrite(1, -1, 61, -1010);
        settle();
        EXPECT_EQ(lastToast(), "This Group is not existing!");
        okOf(d)->click();
        host().answerWrite(1, -1, 61, -3);
        settle();
        EXPECT_EQ(lastToast(), "Delete Group Failed!");
        // One question for each click on OK: the one answered No, the deletion that worked and the
        // three refused.
        EXPECT_EQ(questions.size(), 5);
    });
}

// After a deletion the dialog's own copy of the record must close the gap, or the combo's indexes
// would no longer match the entries. The cases take the last of 50 groups, one in the middle of 40
// and the first of 3.
TEST_F(UserDialogsTest, DeletedGroupsEntriesMoveDownToTheEndOfTheUsedList)
{
    QList<Group> groups;
    for (int j = 0; j < 50; ++j)
        groups.append({QStringLiteral("g%1").arg(j), "", {"Monitor_01"}});
    struct Case
    {
        int count, deleted;
    };
    for (const Case c : {Case{50, 49}, Case{40, 30}, Case{3, 0}}) {
        SCOPED_TRACE(c.deleted);
        CUserManagerConfig *page = openWith(userRecord(deviceRights(), groups.mid(0, c.count), {}));
        CUserManagerDeleteGroup *dialog = page->deleteGroupDialog();
        runDialog<CUserManagerDeleteGroup>(page, "Delete Group", [&](CUserManagerDeleteGroup *d) {
            combo(d, "comboBoxGroup")->setCurrentIndex(c.deleted);
            okOf(d)->click();
            settle();
            EXPECT_EQ(combo(d, "comboBoxGroup")->count(), c.count - 1);
            const DeviceUserRecord copy(dialog->infoBuffer());
            // With 40 groups and number 30 deleted, entry 30 must hold g31, and so on up to entry
            // 38 with g39. For the last of 50 nothing follows, and the loop does not run.
            for (int j = c.deleted; j < c.count - 1; ++j)
                EXPECT_EQ(R::text(copy.group(j), R::GroupName), QStringLiteral("g%1").arg(j + 1));
            // With 40 groups, entry 39 was the last one used and must now hold no rights, or g39
            // would be in the copy twice. With 50 this entry is left out of the test.
            if (c.count < 50) {
                EXPECT_EQ(copy.group(c.count - 1).int32(R::GroupRightNum), 0) << "the first unused entry moved down";
            }
            d->reject();
        });
    }
}

// There are no groups and no users to choose from. The same text goes into every field, so names
// are valid and passwords agree, and only the missing choice can stop the request. Add Group is
// not in the list, as it needs nothing to choose from.
TEST_F(UserDialogsTest, EmptyListsSendNothing)
{
    CUserManagerConfig *page = openWith(userRecord(deviceRights(), {}, {}));
    for (const char *text : {"Delete Group", "Modify Password", "Modify User", "Add User"}) {
        SCOPED_TRACE(text);
        runDialog<QDialog>(page, text, [&](QDialog *d) {
            for (QLineEdit *e : d->findChildren<QLineEdit *>())
                e->setText("carl");
            okOf(d)->click();
            settle();
        });
    }
    EXPECT_TRUE(host().writes().isEmpty());
    EXPECT_TRUE(questions.isEmpty());
}

TEST_F(UserDialogsTest, PasswordChangeOfTheAdministratorLeadsToTheSecurityQuestions)
{
    struct Case
    {
        const char *user;
        int result;
        bool questions;
    };
    // The questions open only when the name is exactly "tirbo" and the device accepted the change:
    // another capital, a refusal or another user does not lead there.
    const Case cases[] = {
        {"tirbo", 1, true},
        {"Tirbo", 1, false},
        {"tirbo", -1009, false},
        {"ann", 1, false},
    };
    QByteArray record = userRecord(deviceRights(), {{"admin", "", deviceRights()}},
                                   {{"default", "admin"}, {"tirbo", "admin"}, {"Tirbo", "admin"}, {"ann", "admin"}});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.user + std::string(" ") + std::to_string(c.result));
        CUserManagerConfig *page = openWith(record, 0, false);
        host().saveResult = c.result;
        runDialog<CUserManagerModifyPassword>(page, "Modify Password", [&](CUserManagerModifyPassword *d) {
            EXPECT_EQ(d->windowTitle(), "Modify Password Dlg");
            EXPECT_EQ(combo(d, "comboBoxUserName")->findText("default"), -1) << "hidden on a channel";
            // findText compares whole texts and minds capitals, so the two spellings pick
            // different accounts. The index is looked up by name because the combo leaves out
            // "default".
            combo(d, "comboBoxUserName")->setCurrentIndex(combo(d, "comboBoxUserName")->findText(c.user));
            edit(d, "lineEditOldPassword")->setText("old");
            edit(d, "lineEditNewPassword")->setText("n3w");
            edit(d, "lineEditConfirmPassword")->setText("n3w");
            okOf(d)->click();
            settle();
            if (c.result == -1009) {
                EXPECT_EQ(lastToast(), "The Password is Error!");
                EXPECT_TRUE(d->isVisible());
            }
        });
        const QByteArray sent = writesOf(59).last().record;
        EXPECT_EQ(sent.size(), R::ModifyPasswordLength);
        // The request is three 32-byte fields in a row: the user's name, the old password and the
        // new one.
        EXPECT_EQ(textAt(sent, 0), c.user);
        EXPECT_EQ(textAt(sent, 32), "old");
        EXPECT_EQ(textAt(sent, 64), "n3w");
        // The page may not have a question window yet; the null test counts that as not shown.
        EXPECT_EQ(page->safeQuestion() && page->safeQuestion()->isVisible(), c.questions);
        const QByteArray left(page->passwordDialog()->requestBuffer(), R::ModifyPasswordLength);
        // After a refusal the request still holds the new password; after a success it must be
        // gone.
        EXPECT_EQ(left.contains("n3w"), c.result <= 0) << "the passwords go once the device took them";
        // Hidden so that a window opened by this case is not taken for one opened by the next.
        if (page->safeQuestion())
            page->safeQuestion()->hide();
        host().forget();
    }
}

TEST_F(UserDialogsTest, ModifyUserSendsTheChosenUsersOwnFlagsAndNoPassword)
{
    CUserManagerConfig *page = openWith(standardRecord(), 3);
    const UserAuthorityList &names = page->authority();
    runDialog<CUserManagerModifyUser>(page, "Modify User", [&](CUserManagerModifyUser *d) {
        EXPECT_EQ(d->windowTitle(), "Modify User Dlg");
        QComboBox *users = combo(d, "comboBoxUserName");
        EXPECT_EQ(users->findText("default"), -1);
        // The hidden "default" account stands before this user in the record but not in the combo,
        // so the two indexes differ. A dialog that used the combo's index on the record would pick
        // up the wrong account's data.
        users->setCurrentIndex(users->findText("ann"));
        EXPECT_EQ(edit(d, "lineEditUser")->text(), "ann");
        EXPECT_EQ(edit(d, "lineEditDescribe")->text(), "night shift");
        EXPECT_FALSE(d->findChild<QCheckBox *>("checkBoxSharable")->isChecked()) << "the account's own sharing";
        EXPECT_EQ(combo(d, "comboBoxGroup")->currentText(), "user");
        EXPECT_EQ(tickedTexts(d), QStringList({names.displayOf("Replay_01")}));
        // Another group: its rights, the ones the user holds stay ticked.
        combo(d, "comboBoxGroup")->setCurrentIndex(0);
        EXPECT_EQ(rowTexts(d).size(), deviceRights().size());
        EXPECT_EQ(tickedTexts(d), QStringList({names.displayOf("Replay_01")}));
        d->findChild<QCheckBox *>("checkBoxSelectAll")->setChecked(true);
        EXPECT_EQ(tickedTexts(d).size(), deviceRights().size());
        edit(d, "lineEditUser")->setText(" anna ");
        okOf(d)->click();
    });
    ASSERT_EQ(writesOf(57).size(), 1);
    const QByteArray m = writesOf(57)[0].record;
    EXPECT_EQ(m.size(), R::ModifyUserLength);
    EXPECT_EQ(textAt(m, 0), "ann");
    EXPECT_EQ(textAt(m, 32 + R::UserName), " anna ");
    EXPECT_EQ(textAt(m, 32 + R::UserGroupName), "admin");
    EXPECT_EQ(textAt(m, 32 + R::UserMemo), "night shift");
    EXPECT_EQ(rightsAt(m, 32, 32 + R::UserRights), deviceRights());
    // The field is sent as 32 zero bytes, since this dialog does not change the password.
    EXPECT_EQ(m.mid(32 + int(R::UserPassword), 32), QByteArray(32, '\0'));
    EXPECT_EQ(m[32 + int(R::UserReserved)], 0) << "ann's flag, not that of the hidden default before her";
    EXPECT_EQ(m[32 + int(R::UserSharable)], 0);
}

// The user's group name matches no group in the record. The dialog falls back to the first one,
// lists its two rights and ticks the single one that the user holds.
TEST_F(UserDialogsTest, UserWhoseGroupIsGoneShowsTheFirstGroup)
{
    CUserManagerConfig *page = openWith(
        userRecord(deviceRights(), {{"admin", "", {"Account", "Monitor_01"}}}, {{"ann", "vanished", {"Monitor_01"}}}));
    runDialog<CUserManagerModifyUser>(page, "Modify User", [&](CUserManagerModifyUser *d) {
        EXPECT_EQ(combo(d, "comboBoxGroup")->currentText(), "admin");
        EXPECT_EQ(tickedTexts(d), QStringList({page->authority().displayOf("Monitor_01")}));
        d->reject();
    });
}
