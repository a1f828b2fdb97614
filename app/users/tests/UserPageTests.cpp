// The user page, its cards and the rights dialog over a scripted library
// that keeps a small user table the way the library does.
#include "CSkinManager.h"
#include "CUserAuthorityWidget.h"
#include "CUserInfoWidget.h"
#include "CUserListWidget.h"
#include "CUserManageWidget.h"
#include "FacadeTestSupport.h"
#include "FancyMessageBox.h"
#include "FixedText.h"

#include <QCheckBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <map>

using namespace facadetest;

namespace {

QString toast()
{
    return FancyMessageBox::Instance()->text();
}

// The message box is one shared instance whose text outlives a test, so a check for an empty toast
// needs this first.
void clearToast()
{
    FancyMessageBox::Instance()->setText(QString());
}

// The record starts zeroed, so fields not set here have a defined value.
Halvo_UserInfo makeUser(int id, const char *name, const char *password, int type, int rights)
{
    Halvo_UserInfo u{};
    u.ID = id;
    FixedText::write(u.Name, name);
    FixedText::write(u.Password, password);
    u.Type = type;
    u.Right = rights;
    return u;
}

// Stands in for the library with a map of users keyed by ID. The handlers read and change that
// map, so a test can seed it before building the page and inspect it afterwards to see what was
// really stored. Rights to change anything depend on login, not on the map.
class UserPage : public FacadeFixture
{
protected:
    void SetUp() override
    {
        FacadeFixture::SetUp();
        users = {{1, makeUser(1, "tirbo", "master-pw", 0, 0xFFFF)}};
        // A copy, not a reference: later changes to the table do not reach the logged-in user, and
        // a test that wants another one assigns login itself.
        login = users[1];
        auto &h = script().handlers;
        h.GetLoginedUser = [this](Halvo_UserInfo *out) {
            *out = login;
            return 1;
        };
        // Listing is stateful: this call rewinds the shared cursor and hands out the first user,
        // and GetNextUser continues from there until next returns 0.
        h.GetFirstUser = [this](Halvo_UserInfo *out) {
            cursor = users.begin();
            return next(out);
        };
        h.GetNextUser = [this](Halvo_UserInfo *out) { return next(out); };
        // The login type is checked first, so a user of another type gets -15 even for a taken
        // name. A new user gets type 1 and the highest ID plus one, for example 4 after 1, 2 and
        // 3. Reading the last entry requires a table that is not empty.
        h.AddUser = [this](const char *name, const char *password, int rights) {
            if (login.Type != 0)
                return -15;
            for (const auto &entry : users)
                if (FixedText::bytes(entry.second.Name) == name)
                    return -38;
            const int id = users.rbegin()->first + 1;
            users[id] = makeUser(id, name, password, 1, rights);
            return id;
        };
        // Overwrites name, password and rights together. A caller that wants to change just one of
        // them has to pass the current values of the other two, which is what the rename and
        // rights tests check.
        h.EditUser = [this](const char *name, const char *newName, const char *password, int rights) {
            if (login.Type != 0)
                return -15;
            // The clash test is skipped when the name stays the same, otherwise a user would
            // collide with itself. Wrapping newName in a QByteArray makes this compare the text
            // and not two pointers.
            for (const auto &entry : users)
                if (QByteArray(newName) != name && FixedText::bytes(entry.second.Name) == newName)
                    return -38;
            for (auto &entry : users) {
                if (FixedText::bytes(entry.second.Name) != name)
                    continue;
                FixedText::write(entry.second.Name, newName);
                FixedText::write(entry.second.Password, password);
                entry.second.Right = rights;
                return 1;
            }
            return -8;
        };
        h.RemoveUser = [this](const char *name) {
            if (login.Type != 0)
                return -15;
            for (auto it = users.begin(); it != users.end(); ++it) {
                if (FixedText::bytes(it->second.Name) == name) {
                    // Erasing invalidates the iterator, so the handler returns right away instead
                    // of continuing the loop.
                    users.erase(it);
                    return 1;
                }
            }
            return -8;
        };
        // Replaces the modal run of the rights dialog, which would otherwise wait for a person.
        // The test's answerRights acts on the dialog directly; with none set, the runner returns
        // without touching it. The cast relies on the rights dialog being the only one passed in.
        CUserInfoWidget::setModalRunner([this](QDialog *dialog) {
            if (answerRights)
                answerRights(static_cast<CUserAuthorityWidget *>(dialog));
        });
        clearToast();
    }
    void TearDown() override
    {
        // The runner is set on the class and captures this fixture, so it must not outlive the
        // test.
        CUserInfoWidget::setModalRunner(nullptr);
        FacadeFixture::TearDown();
    }
    // Copies the current user out and then moves on. The cursor has no usable position until
    // GetFirstUser has set it.
    int next(Halvo_UserInfo *out)
    {
        if (cursor == users.end())
            return 0;
        *out = (cursor++)->second;
        return 1;
    }
    // Uses isHidden because the page itself is not shown in these tests: isVisible would be false
    // for each card, whereas isHidden tells only of cards that were hidden explicitly.
    static QList<CUserInfoWidget *> visibleCards(CUserListWidget *list)
    {
        QList<CUserInfoWidget *> cards;
        for (CUserInfoWidget *card : list->findChildren<CUserInfoWidget *>())
            if (!card->isHidden())
                cards.append(card);
        return cards;
    }
    // Returns null when no visible card carries the name, which tests use to prove that a card is
    // gone.
    static CUserInfoWidget *card(CUserListWidget *list, const char *name)
    {
        for (CUserInfoWidget *c : visibleCards(list))
            if (FixedText::bytes(c->getUserInfo().Name) == name)
                return c;
        return nullptr;
    }
    template <typename T> static T *child(QWidget *w, const char *name) { return w->findChild<T *>(name); }
    static QToolButton *addButton(CUserListWidget *list) { return child<QToolButton>(list, "AddUserButton"); }
    // The edit flow of a card: edit, type, confirm, OK.
    static void edit(CUserInfoWidget *c, const QString &name, const QString &password, const QString &confirm)
    {
        c->onEditPassword();
        auto *nameField = child<QLineEdit>(c, "lineEditName");
        // With the old name selected, typing replaces it. An empty name types nothing and would
        // leave the old text in place, so that case is cleared explicitly below.
        nameField->selectAll();
        QTest::keyClicks(nameField, name);
        if (name.isEmpty())
            nameField->clear();
        QTest::keyClicks(child<QLineEdit>(c, "lineEditPassword"), password);
        QTest::keyClicks(child<QLineEdit>(c, "lineEditConfirmPsw"), confirm);
        c->onOK();
    }

    std::map<int, Halvo_UserInfo> users;
    std::map<int, Halvo_UserInfo>::iterator cursor;
    Halvo_UserInfo login{};
    // Empty unless a test sets it; called once for each rights dialog that is run.
    std::function<void(CUserAuthorityWidget *)> answerRights;
};

} // namespace

TEST_F(UserPage, AddTakesTheFirstFreeOperatorNameAndStopsAtFiveCards)
{
    // Leaves a gap in the numbering: "operator" and "operator5" are taken, so the first free names
    // are operator2 and operator3.
    users[2] = makeUser(2, "operator", "", 1, 1);
    users[3] = makeUser(3, "operator5", "", 1, 1);
    CUserManageWidget page;
    CUserListWidget *list = page.listWidget();
    EXPECT_EQ(page.objectName(), QStringLiteral("MainWidget_UserManageWidget"));
    ASSERT_EQ(list->cardCount(), 3);
    EXPECT_TRUE(addButton(list)->isEnabled());

    const char *expected[] = {"operator2", "operator3"};
    for (const char *name : expected) {
        addButton(list)->click();
        ASSERT_NE(card(list, name), nullptr) << name;
        const Halvo_UserInfo added = card(list, name)->getUserInfo();
        EXPECT_EQ(added.Right, 0xFFFF) << name;
        // An added user starts with an empty password and the full rights mask.
        EXPECT_STREQ(users[added.ID].Password, "") << name;
    }
    EXPECT_EQ(list->cardCount(), 5);
    EXPECT_TRUE(addButton(list)->isHidden()) << "no sixth user from the page";
    QByteArrayList tried;
    for (const ScriptedHalvo::Call &call : script().callsTo("AddUser"))
        tried.append(call.args.value(0).toByteArray());
    // The search starts over at each click. The first click is refused "operator" and gets
    // operator2; the second is refused both of those and gets operator3, five calls in total.
    EXPECT_EQ(tried, QByteArrayList({"operator", "operator2", "operator", "operator2", "operator3"}));

    child<QToolButton>(card(list, "operator3"), "TabCloseButton")->click();
    EXPECT_EQ(list->cardCount(), 4);
    EXPECT_EQ(card(list, "operator3"), nullptr);
    // operator3 was the second user added after IDs 1 to 3, so its ID is 5.
    EXPECT_EQ(users.count(5), 0u);
    EXPECT_FALSE(addButton(list)->isHidden());
}

TEST_F(UserPage, AnotherTypeOfUserSeesEveryChangeDisabledAndTheLibraryRefusesIt)
{
    users[2] = makeUser(2, "operator", "op-pw", 1, 0x3);
    // Set before the page is built, because the button states are checked straight after
    // construction.
    login = users[2];
    CUserManageWidget page;
    CUserListWidget *list = page.listWidget();
    EXPECT_FALSE(addButton(list)->isEnabled());
    for (CUserInfoWidget *c : visibleCards(list)) {
        EXPECT_FALSE(child<QToolButton>(c, "UserButton")->isEnabled());
        EXPECT_FALSE(child<QToolButton>(c, "EditDeviceButton")->isEnabled());
        EXPECT_FALSE(child<QToolButton>(c, "TabCloseButton")->isEnabled());
    }
    EXPECT_FALSE(child<QToolButton>(card(list, "operator"), "ButtonUserTag")->isHidden()) << "the logged-in tag";
    EXPECT_TRUE(child<QToolButton>(card(list, "tirbo"), "ButtonUserTag")->isHidden());

    // Even reached past the disabled buttons, nothing changes.
    const auto before = users;
    // Clicking a disabled button does nothing in Qt, so the slots are called directly to reach the
    // library's own refusal.
    list->onAddUser();
    edit(card(list, "operator"), QStringLiteral("renamed"), QString(), QString());
    EXPECT_EQ(toast(), QStringLiteral("User edit error!-15"));
    list->onUserRemoved(2);
    ASSERT_EQ(users.size(), before.size());
    EXPECT_STREQ(users[2].Name, "operator");
    EXPECT_NE(card(list, "operator"), nullptr) << "a refused removal keeps the card";
}

TEST_F(UserPage, CardNeverShowsAStoredPasswordAndAnEditWithoutOneKeepsIt)
{
    users[2] = makeUser(2, "operator", "op-secret", 1, 0x3);
    CUserManageWidget page;
    CUserInfoWidget *c = card(page.listWidget(), "operator");
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(child<QLineEdit>(c, "lineEditPassword")->text().isEmpty());
    EXPECT_TRUE(child<QToolButton>(card(page.listWidget(), "tirbo"), "TabCloseButton")->isHidden())
        << "the first-run user cannot be removed";

    // The rows run on one card and one table and build on each other: the name "oper" from the
    // first row and "new-pw" from the second are what the later refusals must leave untouched.
    // Reordering them changes the expected values.
    struct Case
    {
        const char *name;
        QString newName, password, confirm;
        const char *storedName, *storedPassword, *toast;
        // Whether the card is still in edit mode after OK. Mistakes the card finds itself keep it
        // open for correction, while a refusal by the library, such as -38 for a taken name, ends
        // the edit.
        bool editing;
    } cases[] = {
        {"rename only", "oper", "", "", "oper", "op-secret", "", false},
        {"new password", "oper", "new-pw", "new-pw", "oper", "new-pw", "", false},
        {"confirmation differs", "oper", "abc", "abd", "oper", "new-pw", "Two input password inconsistency!", true},
        {"empty name", "", "", "", "oper", "new-pw", "Input username please!", true},
        {"taken name", "tirbo", "", "", "oper", "new-pw", "User edit error!-38", false},
        {"password of 32 bytes", "oper", QString(32, 'p'), QString(32, 'p'), "oper", "new-pw",
         "Password cannot be longer than 31 bytes", true},
        {"password of 31 bytes", "oper", QString(31, 'p'), QString(31, 'p'), "oper", "ppppppppppppppppppppppppppppppp",
         "", false},
    };
    for (const Case &k : cases) {
        clearToast();
        edit(c, k.newName, k.password, k.confirm);
        EXPECT_STREQ(users[2].Name, k.storedName) << k.name;
        EXPECT_STREQ(users[2].Password, k.storedPassword) << k.name;
        EXPECT_EQ(toast(), QString::fromLatin1(k.toast)) << k.name;
        EXPECT_EQ(child<QToolButton>(c, "NormalFunctionToolButton")->isVisibleTo(c), k.editing) << k.name;
        // Typed text may remain only while editing goes on; once the edit has ended, the field has
        // to be empty.
        EXPECT_TRUE(child<QLineEdit>(c, "lineEditPassword")->text().isEmpty() || k.editing) << k.name;
        // The card's own record has to follow the table, including after a refused edit, where it
        // keeps the old password.
        EXPECT_EQ(FixedText::bytes(c->getUserInfo().Password), QByteArray(k.storedPassword)) << k.name;
        // Takes the card out of edit mode for rows that stayed in it, so the next row begins from
        // the same state.
        c->onCancel();
    }
}

TEST_F(UserPage, NameCheckUndoesTheKeystrokeWithItsToast)
{
    CUserInfoWidget c;
    c.setUserInfo(makeUser(2, "bob", "", 1, 1));
    c.onEditPassword();
    auto *name = child<QLineEdit>(&c, "lineEditName");
    const QString forbidden = QStringLiteral("User name can not contain <>.[ ] %\"\\ /|:*'?");
    // The limit counts UTF-8 bytes, not characters. The accented letter takes two bytes, so 32 of
    // them make 64 and are refused, while 31 of them plus an "x" make 63 and are accepted.
    struct Case
    {
        const char *name;
        QString typed;
        QString field;
        QString toast;
    } cases[] = {
        {"plain", "bob2", "bob2", ""},
        {"space inside", "bo b", "bob", forbidden},
        {"spaces at the ends", " bob ", "bob", ""},
        {"leading &", "&bob", "bob", "user name an not begin with &"},
        {"slash", "a/b", "bob", forbidden},
        {"64 bytes", QString(32, QChar(0x00e9)), "bob", "User name cannot be longer than 63 bytes"},
        {"63 bytes", QString(31, QChar(0x00e9)) + "x", QString(31, QChar(0x00e9)) + "x", ""},
    };
    for (const Case &k : cases) {
        // Puts back an accepted name first, since that is what a refused text must return to, and
        // clears the toast afterwards so that only the typed text can set it.
        name->setText(QStringLiteral("bob"));
        clearToast();
        name->setText(k.typed);
        EXPECT_EQ(name->text(), k.field) << k.name;
        EXPECT_EQ(toast(), k.toast) << k.name;
    }
}

TEST_F(UserPage, PasswordFieldsRefuseSelectCopyAndPaste)
{
    CUserInfoWidget c;
    c.setUserInfo(makeUser(2, "bob", "", 1, 1));
    c.onEditPassword();
    auto *field = child<QLineEdit>(&c, "lineEditPassword");
    QTest::keyClicks(field, QStringLiteral("abc"));
    QTest::keySequence(field, QKeySequence::SelectAll);
    EXPECT_FALSE(field->hasSelectedText());
    QTest::keySequence(field, QKeySequence::Paste);
    EXPECT_EQ(field->text(), QStringLiteral("abc"));
    // Without a context menu, the mouse offers no second way to the commands refused above.
    EXPECT_EQ(field->contextMenuPolicy(), Qt::NoContextMenu);
}

TEST_F(UserPage, RightsDialogTicksFromTheBitsAndOkStoresWhatIsTicked)
{
    users[2] = makeUser(2, "operator", "op-pw", 1, 0xFFFF);
    CUserManageWidget page;
    CUserInfoWidget *c = card(page.listWidget(), "operator");
    // Each row starts from the rights the previous one stored. The dialog has ten rows, one per
    // bit, so the initial 0xFFFF comes back as 0x3FF after a plain OK: bits without a row are
    // dropped.
    struct Case
    {
        const char *name;
        std::function<void(CUserAuthorityWidget *, QStandardItemModel *)> act;
        int stored;
    } cases[] = {
        {"all ticked", [](auto *, auto *) {}, 0x3FF},
        {"select all cleared",
         [](CUserAuthorityWidget *d, auto *) {
             // Ticked first and then cleared, because a check box that is already clear would
             // report no change and leave the rows as they are.
             auto *all = d->findChild<QCheckBox *>("checkBoxSelectAll");
             all->setChecked(true);
             all->setChecked(false);
         },
         0},
        {"single rights",
         [](auto *, QStandardItemModel *m) {
             // The previous row left no rights, so only rows 0 and 9 are ticked: 0x1 plus 0x200
             // gives 0x201.
             m->item(0, 0)->setCheckState(Qt::Checked);
             m->item(9, 0)->setCheckState(Qt::Checked);
         },
         0x201},
        {"select all",
         [](CUserAuthorityWidget *d, auto *) { d->findChild<QCheckBox *>("checkBoxSelectAll")->setChecked(true); },
         0x3FF},
    };
    for (const Case &k : cases) {
        answerRights = [&](CUserAuthorityWidget *d) {
            auto *model = qobject_cast<QStandardItemModel *>(d->findChild<QTableView *>("tableViewRight")->model());
            // A failure here leaves only this lambda, so OK is not pressed and the checks after
            // the click report the row as well.
            ASSERT_EQ(model->rowCount(), 10);
            k.act(d, model);
            d->onBtnOk();
        };
        // The runner answers the dialog within the click, so the result can be checked on the next
        // line.
        child<QToolButton>(c, "UserButton")->click();
        EXPECT_EQ(users[2].Right, k.stored) << k.name;
        EXPECT_STREQ(users[2].Password, "op-pw") << k.name << ": the password stays";
        EXPECT_EQ(c->getUserInfo().Right, k.stored) << k.name;
    }
    // Proves that the dialog really opened; without it, an unchanged call count would also pass if
    // the click had done nothing.
    bool cancelled = false;
    answerRights = [&](CUserAuthorityWidget *d) {
        // Unticks a right that is set, so there is a real change for Cancel to discard.
        d->findChild<QStandardItemModel *>()->item(3, 0)->setCheckState(Qt::Unchecked);
        d->onBtnCancel();
        cancelled = true;
    };
    const int calls = script().callsTo("EditUser").size();
    child<QToolButton>(c, "UserButton")->click();
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(script().callsTo("EditUser").size(), calls) << "Cancel stores nothing";
}

TEST_F(UserPage, TheFirstRunUsersRightsAreShownReadOnly)
{
    CUserAuthorityWidget dialog;
    // 0x5 has bits 0 and 2 set, so rows 0 and 2 are expected ticked and row 1 clear.
    dialog.onShowUserAuthority(makeUser(1, "tirbo", "", 0, 0x5));
    auto *model = dialog.findChild<QStandardItemModel *>();
    EXPECT_EQ(model->item(0, 0)->checkState(), Qt::Checked);
    EXPECT_EQ(model->item(1, 0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(model->item(2, 0)->checkState(), Qt::Checked);
    // Column 0 carries the tick and column 1 the name of the right.
    EXPECT_EQ(model->item(4, 1)->text(), QStringLiteral("DeviceManger"));
    EXPECT_FALSE(dialog.findChild<QTableView *>()->isEnabled());
    EXPECT_FALSE(dialog.findChild<QCheckBox *>()->isEnabled());
    EXPECT_FALSE(dialog.findChild<QToolButton *>("EnableToolButton")->isEnabled());
}

// The add card and every user's card, the superuser's included, show a
// picture; the add card says what it does.
TEST_F(UserPage, EveryCardAndTheAddCardShowAPicture)
{
    // Loaded before the page is built, so the skin is in place when the cards are created.
    CSkinManager::loadSkin();
    users[2] = makeUser(2, "operator", "", 1, 0x3);
    CUserManageWidget page;
    for (const char *name : {"tirbo", "operator"}) {
        CUserInfoWidget *c = card(page.listWidget(), name);
        ASSERT_NE(c, nullptr) << name;
        const QIcon icon = child<QToolButton>(c, "UserButton")->icon();
        // A QIcon object exists even when it holds no picture, so the test asks for a pixmap,
        // which is null in that case.
        EXPECT_FALSE(icon.pixmap(QSize(80, 80)).isNull()) << name;
    }
    QToolButton *add = addButton(page.listWidget());
    ASSERT_NE(add, nullptr);
    EXPECT_FALSE(add->icon().pixmap(add->iconSize()).isNull());
    EXPECT_EQ(add->text(), QStringLiteral("Add"));
}
