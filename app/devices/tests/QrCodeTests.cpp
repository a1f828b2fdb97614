// The group dialogs, the name input dialog and the device QR-code dialog,
// over a scripted library under the real facade and over the real library.
#include "CAddGroupDlg.h"
#include "CChoiceGroupdlg.h"
#include "CInputDialog.h"
#include "CShowDimenCode.h"
#include "DefaultUser.h"
#include "FacadeTestSupport.h"
#include "FancyMessageBox.h"
#include "FixedText.h"
#include "ISchemeNameOwner.h"
#include "ToastProbe.h"
#include "ui_CInputDialog.h"
#include "ui_CShowDimenCode.h"

#include "../../widgets/tests/QrCodeReader.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace facadetest;

namespace {

// Takes the name as raw bytes, because the library's records hold encoded text and not QString.
Halvo_DeviceGroupInfo groupRecord(int id, const QByteArray &name)
{
    Halvo_DeviceGroupInfo g{};
    g.ID = id;
    FixedText::write(g.Name, name);
    return g;
}

// A scripted group store: the list it answers and the names added to it.
class GroupDialogs : public FacadeFixture
{
protected:
    // The handlers capture this and read the members at each call, so a test can change groups,
    // addResult or listFails while a dialog is open.
    void SetUp() override
    {
        FacadeFixture::SetUp();
        groups = {groupRecord(0, "Default Group"), groupRecord(1, "Hall"), groupRecord(2, "Caf\xc3\xa9")};
        // On entry count is the room in out, on return the number of records written. A negative
        // result means the list could not be read, and count is then left alone.
        script().handlers.GetGroupList = [this](Halvo_DeviceGroupInfo *out, int *count) {
            if (listFails)
                return -1;
            int n = 0;
            for (const auto &g : groups)
                if (n < *count)
                    out[n++] = g;
            *count = n;
            return n;
        };
        // Records the name but does not put it into groups, so a name added by a test is not found
        // as existing afterwards.
        script().handlers.AddGroup = [this](const char *name) {
            added.append(QByteArray(name));
            return addResult;
        };
        clearToast();
    }

    QList<Halvo_DeviceGroupInfo> groups;
    QList<QByteArray> added;
    // A negative value makes the library refuse the name.
    int addResult = 9;
    bool listFails = false;
};

// Finds a button by its visible text, since the dialogs are used here as a user sees them. Gives
// null when no button has that text.
QToolButton *button(QWidget *dialog, const QString &text)
{
    for (QToolButton *b : dialog->findChildren<QToolButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

} // namespace

TEST_F(GroupDialogs, AddGroupChecksNamesBeforeAdding)
{
    // The limit counts UTF-8 bytes and allows at most 63: 64 letters are refused, and so are 32
    // characters of two bytes each, although they are only 32 characters.
    const QString tooLong = QStringLiteral("Group name Maximum character limit is 64");
    struct Case
    {
        const char *name;
        QString text;
        int addResult;
        // With an unreadable list there is nothing to compare with, so even "Hall" passes the
        // check for existing names and is sent to the library.
        bool listFails;
        QString toast; // empty: none
        // Whether the library is asked to add the name, not whether it agrees. A refused name
        // still counts as one attempt and leaves the toast empty.
        bool adds;
    };
    const Case cases[] = {
        {"empty", QString(), 9, false, QStringLiteral("Input group name!"), false},
        {"63 ASCII bytes", QString(63, QLatin1Char('a')), 9, false, QStringLiteral("Added Success!"), true},
        {"64 ASCII bytes", QString(64, QLatin1Char('a')), 9, false, tooLong, false},
        {"32 two-byte characters", QString(32, QChar(0xe9)), 9, false, tooLong, false},
        {"single quote", QStringLiteral("a'b"), 9, false,
         QStringLiteral("Group name can't contains American single quotes!"), false},
        {"existing name", QStringLiteral("Hall"), 9, false, QStringLiteral("Group name exist!"), false},
        {"other letter case", QStringLiteral("hall"), 9, false, QStringLiteral("Added Success!"), true},
        // Stored names compare as Latin-1 bytes, so a UTF-8 name never matches.
        {"existing non-ASCII name", QStringLiteral("Caf\u00e9"), 9, false, QStringLiteral("Added Success!"), true},
        {"library refuses", QStringLiteral("Yard"), -1, false, QString(), true},
        {"list unreadable", QStringLiteral("Hall"), 9, true, QStringLiteral("Added Success!"), true},
    };
    for (const Case &c : cases) {
        for (bool save : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (save ? " (Save)" : " (Save and Continue)"));
            added.clear();
            clearToast();
            addResult = c.addResult;
            listFails = c.listFails;
            // A new dialog for each run, because Save may have closed the previous one.
            CAddGroupDlg dialog;
            dialog.show();
            dialog.nameEdit()->setText(c.text);
            QToolButton *b = button(&dialog, save ? QStringLiteral("Save") : QStringLiteral("Save and Continue"));
            ASSERT_NE(b, nullptr);
            b->click();
            EXPECT_EQ(toast(), c.toast);
            EXPECT_EQ(added.size(), c.adds ? 1 : 0);
            if (c.adds) {
                // The library receives the name in UTF-8, and the field is emptied after the
                // attempt even when the library refused.
                EXPECT_EQ(added.value(0), c.text.toUtf8());
                EXPECT_TRUE(dialog.nameEdit()->text().isEmpty());
            }
            // Save closes after one attempt that passed the checks.
            const bool passedChecks = c.adds || c.toast == QStringLiteral("Group name exist!");
            // An existing name counts as past the checks. With Save, "Hall" adds nothing yet
            // closes the dialog, while "a'b" leaves it open for correction. Save and Continue
            // leaves it open in either case.
            EXPECT_EQ(dialog.isVisible(), !(save && passedChecks));
        }
    }
}

TEST_F(GroupDialogs, SaveAndContinueAddsEachNameAndStaysOpen)
{
    CAddGroupDlg dialog;
    dialog.show();
    // The facade has to announce each added group once, since other parts learn of new groups
    // through this signal.
    QSignalSpy announced(facade(), &CGlobalLogic::groupAdded);
    for (const char *name : {"North", "South"}) {
        dialog.nameEdit()->setText(QLatin1String(name));
        dialog.onSaveAndContinue();
    }
    EXPECT_EQ(added, (QList<QByteArray>{"North", "South"}));
    EXPECT_EQ(announced.size(), 2);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.nameEdit()->text().isEmpty());
    EXPECT_EQ(dialog.objectName(), "BoxDialog_CAddGroupDlg");
    EXPECT_EQ(dialog.size(), QSize(400, 200));

    dialog.nameEdit()->setText(QStringLiteral("West"));
    button(&dialog, QStringLiteral("Cancel"))->click();
    EXPECT_FALSE(dialog.isVisible());
    // The two names from before: text left in the field on Cancel is dropped.
    EXPECT_EQ(added.size(), 2);
}

TEST_F(GroupDialogs, ChoiceListsGroupsAndReportsTheChosenId)
{
    CChoiceGroupdlg dialog;
    EXPECT_EQ(dialog.objectName(), "BoxDialog_CChoiceGroupDlg");
    QSignalSpy chosen(&dialog, &CChoiceGroupdlg::choiceGroupInfo);
    // The list is read on request and not by the constructor, so the box has to be loaded before
    // it is used.
    dialog.loadGroups();
    QComboBox *box = dialog.groupBox();
    ASSERT_EQ(box->count(), 3);
    EXPECT_EQ(box->itemText(0), "Default Group");
    EXPECT_EQ(box->itemText(2), QStringLiteral("Caf\u00e9")); // decoded from the local encoding
    struct Case
    {
        int index;
        long id;
    };
    for (const Case &c : {Case{0, 0}, Case{1, 1}, Case{2, 2}}) {
        // One dialog serves all choices, so the signals of the previous round are dropped first.
        chosen.clear();
        // Save closes the dialog, so it is shown again for each choice.
        dialog.show();
        box->setCurrentIndex(c.index);
        button(&dialog, QStringLiteral("Save"))->click();
        ASSERT_EQ(chosen.size(), 1) << c.index;
        EXPECT_EQ(chosen.at(0).at(0).value<long>(), c.id) << c.index;
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << c.index;
    }

    // Groups added meanwhile appear at the next use; Cancel reports nothing.
    groups.append(groupRecord(5, "Roof"));
    dialog.loadGroups();
    // Three groups plus the new one: a second load replaces the entries, where appending would
    // give seven.
    EXPECT_EQ(box->count(), 4);
    chosen.clear();
    dialog.show();
    button(&dialog, QStringLiteral("Cancel"))->click();
    EXPECT_TRUE(chosen.isEmpty());

    // An unreadable list leaves the box empty and Save reports group 0.
    listFails = true;
    dialog.loadGroups();
    EXPECT_EQ(box->count(), 0);
    dialog.onSave();
    // With no entry selected there is no id to take, so 0 is sent. The signal is still emitted,
    // and a receiver gets a normal choice.
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.at(0).at(0).value<long>(), 0);
}

TEST_F(GroupDialogs, ListLongerThanTheBufferIsNeverReadPastIt)
{
    // A library that claims more records than the room it was given.
    script().handlers.GetGroupList = [](Halvo_DeviceGroupInfo *out, int *count) {
        // Read before count is overwritten below; it is the only thing that tells how many records
        // fit.
        const int room = *count;
        for (int i = 0; i < room; ++i)
            out[i] = groupRecord(i + 1, QByteArray("G") + QByteArray::number(i + 1));
        *count = room + 50;
        return room + 50;
    };
    CChoiceGroupdlg dialog;
    dialog.loadGroups();
    // The dialog gives room for 128 records and is told of 178. It must stop at its own room, or
    // it would read 50 records behind the buffer.
    EXPECT_EQ(dialog.groupBox()->count(), 128);
}

TEST(GroupDialogsFleet, AddedGroupIsOfferedForChoice)
{
    FacadeEnvironment env = FacadeEnvironment::standard();
    // Logs and toasts of the facade lead nowhere here. The toasts checked below come from the
    // dialogs, which do not go through this environment.
    env.addLog = [](const Halvo_LogInfo &) {};
    env.toast = [](const QString &) {};
    // Has to come before the first Instance() call, which already works with the environment.
    CGlobalLogic::setEnvironment(env);
    CGlobalLogic::Instance(); // starts the library with the facade's callback
    // The real library is used with a logged-in user, which the scripted tests do without.
    ASSERT_GT(Halvo_Client_UserLogin(DefaultUser::kName, "admin", HALVO_USER_ACCOUNT_LOCAL, nullptr), 0);

    clearToast();
    {
        CAddGroupDlg dialog;
        dialog.show();
        dialog.nameEdit()->setText(QStringLiteral("Loading bay"));
        dialog.onSave();
        EXPECT_EQ(toast(), "Added Success!");
        EXPECT_FALSE(dialog.isVisible());
    }
    {
        CAddGroupDlg dialog;
        // The second attempt meets the group stored by the first, so the check for existing names
        // runs against the real list.
        dialog.nameEdit()->setText(QStringLiteral("Loading bay"));
        dialog.onSaveAndContinue();
        EXPECT_EQ(toast(), "Group name exist!");
    }
    CChoiceGroupdlg choice;
    choice.loadGroups();
    const int index = choice.groupBox()->findText(QStringLiteral("Loading bay"));
    ASSERT_GE(index, 0);
    // The id travels as item data; a stored group has a positive one, while 0 is also what an
    // empty choice reports.
    EXPECT_GT(choice.groupBox()->itemData(index).toInt(), 0);
    // findText gives the first match. If that is also the last entry, the name cannot appear
    // twice.
    EXPECT_EQ(choice.groupBox()->count(), index + 1) << "listed once, after the groups before it";

    // The facade goes first, while its environment is still set, and then the environment and the
    // shared data are put back for later tests.
    CGlobalLogic::UnInstance();
    CGlobalLogic::resetEnvironment();
    CGlobalData::UnInstance();
}

namespace {

// A parent widget that also answers whether a scheme name is taken. The dialog asks its owner
// through this interface; contains compares letter case, so "hall wall" is free.
class SchemePage : public QWidget, public ISchemeNameOwner
{
public:
    bool isSchemeNameExist(const QString &name) const override { return names.contains(name); }
    QStringList names{QStringLiteral("Hall wall")};
};

// Runs getText with a script of texts to enter and buttons to press.
struct InputRun
{
    QStringList warnings;
    bool ok = false;
    QString result;
    // True when the first OK was refused; stays false on Cancel, where OK is never pressed.
    bool stillOpenAfterFirstOk = false;
};

// Calls getText without a modal loop: the exec hook takes the place of the loop, fills the field
// and presses the buttons. After a refused OK it enters "Fresh" and presses OK again, so that the
// call can end.
InputRun runInput(QWidget *owner, const QString &proposed, const QString &typed, bool cancel)
{
    InputRun run;
    // Collects the warnings as text, where a message box would wait for a user.
    CInputDialog::setWarningHook([&run](const QString &text) { run.warnings << text; });
    CInputDialog::setExecHook([&](CInputDialog &dialog) {
        dialog.show();
        // A null text leaves the proposed name in place, while an empty one that is not null
        // clears the field.
        if (!typed.isNull())
            dialog.form()->leText->setText(typed);
        if (cancel) {
            dialog.form()->btnCancel->click();
        } else {
            dialog.form()->btnOK->click();
            run.stillOpenAfterFirstOk = dialog.isVisible();
            if (dialog.isVisible()) {
                dialog.form()->leText->setText(QStringLiteral("Fresh"));
                dialog.form()->btnOK->click();
            }
        }
        return dialog.result();
    });
    run.result = CInputDialog::getText(owner, QStringLiteral("New Scheme"), QStringLiteral("Scheme Name:"),
                                       QLineEdit::Normal, proposed, &run.ok);
    // Both hooks refer to locals of this function, so they are removed before it returns.
    CInputDialog::setExecHook(nullptr);
    CInputDialog::setWarningHook(nullptr);
    return run;
}

} // namespace

TEST(NameInputDialog, RefusesEmptyAndExistingNames)
{
    SchemePage page;
    QWidget plainParent;
    struct Case
    {
        const char *name;
        QWidget *owner;
        QString typed;
        bool cancel;
        QString warning; // empty: none
        bool ok;
        QString result;
    };
    // A refused name gives its warning, leaves the dialog open and ends with "Fresh". A cancelled
    // dialog still returns its text, here "Draft", so a caller has to look at ok and not at the
    // result. Without an owner that knows the names, a taken name passes.
    const Case cases[] = {
        {"proposed name kept", &page, QString(), false, QString(), true, QStringLiteral("Scheme1")},
        {"empty refused", &page, QStringLiteral(""), false, QStringLiteral("Scheme name can't be empty"), true,
         QStringLiteral("Fresh")},
        {"existing refused", &page, QStringLiteral("Hall wall"), false, QStringLiteral("Scheme name has existing"),
         true, QStringLiteral("Fresh")},
        {"other letter case accepted", &page, QStringLiteral("hall wall"), false, QString(), true,
         QStringLiteral("hall wall")},
        {"spaces count", &page, QStringLiteral("  "), false, QString(), true, QStringLiteral("  ")},
        {"no owner: only the empty check", &plainParent, QStringLiteral("Hall wall"), false, QString(), true,
         QStringLiteral("Hall wall")},
        {"cancel gives the text as typed", &page, QStringLiteral("Draft"), true, QString(), false,
         QStringLiteral("Draft")},
    };
    for (const Case &c : cases) {
        const InputRun run = runInput(c.owner, QStringLiteral("Scheme1"), c.typed, c.cancel);
        EXPECT_EQ(run.warnings, c.warning.isEmpty() ? QStringList() : QStringList{c.warning}) << c.name;
        // A warning and a dialog left open belong together: neither may come without the other.
        EXPECT_EQ(run.stillOpenAfterFirstOk, !c.warning.isEmpty()) << c.name;
        EXPECT_EQ(run.ok, c.ok) << c.name;
        EXPECT_EQ(run.result, c.result) << c.name;
    }
}

TEST(NameInputDialog, KeepsNineCharactersFromBeingTyped)
{
    CInputDialog dialog;
    EXPECT_EQ(dialog.objectName(), "BoxDialog_CInputDialog");
    EXPECT_EQ(dialog.form()->btnOK->objectName(), "NormalControlButton");
    dialog.show();
    QLineEdit *edit = dialog.form()->leText;
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("a\"b*c/d:e<f>g?h\\i|j 1-_."));
    // Nine of the 24 typed characters are dropped and 15 stay; space, minus, underscore and dot
    // are allowed.
    EXPECT_EQ(edit->text(), QStringLiteral("abcdefghij 1-_."));
    // Only key presses are filtered: text put in another way stays.
    edit->insert(QStringLiteral("x/y"));
    EXPECT_TRUE(edit->text().endsWith(QStringLiteral("x/y")));
}

namespace {

class QrCodeDialog : public FacadeFixture
{
protected:
    void SetUp() override
    {
        FacadeFixture::SetUp();
        // An unknown id is refused with a negative result and leaves the record untouched.
        script().handlers.GetDeviceInfo = [this](int id, Halvo_DeviceInfo *out) {
            if (!devices.contains(id))
                return -2;
            *out = devices[id];
            return 1;
        };
    }
    void addDevice(int id, const QByteArray &name, const QByteArray &serial)
    {
        Halvo_DeviceInfo d{};
        d.ID = id;
        FixedText::write(d.Name, name);
        // The serial that the dialog shows and encodes is read from CloudID.
        FixedText::write(d.CloudID, serial);
        devices[id] = d;
    }
    QMap<int, Halvo_DeviceInfo> devices;
};

} // namespace

TEST_F(QrCodeDialog, ShowsEachDevicesSerialAsAReadableCode)
{
    const QByteArray longest(63, 'k');
    addDevice(3, "Gate \xc3\xa9st", "abcdefghij0123456789");
    addDevice(4, "Yard", "KV2024XK8812");
    addDevice(5, "Longest", longest);
    struct Case
    {
        long id;
        QString name;
        QByteArray serial;
        // Modules on one side, which is 17 plus 4 for each version: 21, 25 and 37 are versions 1,
        // 2 and 5.
        int modules; // per side
    };
    const Case cases[] = {
        {3, QStringLiteral("Gate \u00e9st"), "abcdefghij0123456789", 25}, // 20 characters, lower case: version 2
        {4, QStringLiteral("Yard"), "KV2024XK8812", 21},
        {5, QStringLiteral("Longest"), longest, 37},                      // still within the picture buffer
        {3, QStringLiteral("Gate \u00e9st"), "abcdefghij0123456789", 25}, // shown again after others
    };
    // Kept for all cases, so that a code or text left from the previous device would show up as an
    // error.
    CShowDimenCode dialog;
    EXPECT_EQ(dialog.objectName(), "BoxDialog_CShowDimenCode");
    EXPECT_EQ(dialog.form()->label->text(), "CloudID");
    for (const Case &c : cases) {
        dialog.setDeviceId(c.id);
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), "DimenCode") << c.id;
        EXPECT_EQ(dialog.form()->lineEditDeviceName->text(), c.name) << c.id;
        EXPECT_EQ(dialog.form()->labelSnQRCodeText->text(), QString::fromLatin1(c.serial)) << c.id;
        const QImage picture = dialog.picture();
        // Five pixels per module inside a quiet zone of four modules.
        EXPECT_EQ(picture.width(), 5 * (c.modules + 8)) << c.id;
        EXPECT_EQ(picture.height(), picture.width()) << c.id;
        EXPECT_EQ(readQrCode(picture), c.serial) << c.id;
        const QPixmap shown = dialog.form()->labelSnQRCode->pixmap();
        // Pictures of any size are scaled to this label. The largest has 45 modules with its quiet
        // zone and keeps about 2.5 pixels for each, which must still be readable.
        EXPECT_EQ(shown.size(), QSize(115, 115)) << c.id;
        EXPECT_EQ(readQrCode(shown.toImage()), c.serial) << c.id << ": the picture as shown";
        dialog.onBtnClose();
        EXPECT_FALSE(dialog.isVisible());
    }
}

TEST_F(QrCodeDialog, ShowsNoCodeWhenThereIsNothingToEncode)
{
    addDevice(3, "Gate", "SERIAL1");
    CShowDimenCode dialog;
    EXPECT_FALSE(dialog.drawQrCode("SERIAL1")) << "nothing to draw with before the first showing";
    dialog.setDeviceId(3);
    dialog.show();
    // Makes sure a code is there first; otherwise the empty label expected below would prove
    // nothing.
    ASSERT_FALSE(dialog.form()->labelSnQRCode->pixmap().isNull());
    // The next device is loaded by a new showing, so the dialog has to be hidden in between.
    dialog.hide();

    // A device record that cannot be read empties the fields and the code.
    dialog.setDeviceId(99);
    dialog.show();
    EXPECT_TRUE(dialog.form()->lineEditDeviceName->text().isEmpty());
    EXPECT_TRUE(dialog.form()->labelSnQRCodeText->text().isEmpty());
    EXPECT_TRUE(dialog.form()->labelSnQRCode->pixmap().isNull());

    // A text whose symbol would not fit the picture buffer is refused.
    EXPECT_FALSE(dialog.drawQrCode(QByteArray(200, 'x')));
    // A refused text leaves no picture behind, and the next line shows that a text of 63 bytes can
    // be drawn right after the refusal.
    EXPECT_TRUE(dialog.picture().isNull());
    EXPECT_TRUE(dialog.drawQrCode(QByteArray(63, 'x')));
}

TEST_F(QrCodeDialog, CloseButtonSitsAtTheEndOfTheTitleBand)
{
    CShowDimenCode dialog;
    dialog.show();
    EXPECT_EQ(dialog.width(), 291);
    EXPECT_EQ(dialog.closeButton()->objectName(), "SysClose");
    // The button is 20 wide and starts 25 before the right edge, which leaves a gap of 5: at width
    // 291 it spans 266 to 286.
    EXPECT_EQ(dialog.closeButton()->geometry(), QRect(dialog.width() - 25, 7, 20, 20));
    dialog.resize(400, 300);
    // The position follows the new width, so it has to be worked out on every resize and not once
    // when the dialog is made.
    EXPECT_EQ(dialog.closeButton()->geometry(), QRect(400 - 25, 7, 20, 20));
    dialog.closeButton()->click();
    EXPECT_FALSE(dialog.isVisible());
}
