// The settings dialog: the autostart box, OK's login or account switch, the
// form refilled from the stored account, and moving the frameless window.
#include "AutostartEntry.h"
#include "CMessageBox.h"
#include "Selvane.h"
#include "SelvaneFixture.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSystemTrayIcon>

using namespace selvanetest;

namespace {

// Gives each test its own XDG_CONFIG_HOME below the fixture's root, so the autostart file is
// written there and not in the real user's configuration. The environment variable and the message
// box hook are process-wide, so TearDown takes both back before the base cleans up.
class SelvaneDialogTest : public SelvaneTest
{
protected:
    void SetUp() override
    {
        SelvaneTest::SetUp();
        m_configHome = root() + QStringLiteral("/xdg-config");
        qputenv("XDG_CONFIG_HOME", m_configHome.toLocal8Bit());
        // A question no case expects fails the case instead of blocking it.
        CMessageBox::setExecHook([](CMessageBox &box) {
            ADD_FAILURE() << "unexpected question: " << box.windowTitle().toStdString();
            return -1;
        });
    }
    void TearDown() override
    {
        qunsetenv("XDG_CONFIG_HOME");
        CMessageBox::setExecHook(nullptr);
        SelvaneTest::TearDown();
    }

    static QString autostartFile() { return AutostartEntry::filePath(Selvane::autostartName()); }

    QString m_configHome;
};

// Each case puts one state of the autostart file in place, opens a dialog on it, sets the box and
// presses OK. A file of the right name that starts another program counts as not enabled: the box
// opens cleared, and OK then removes that file or, when ticked, replaces it with one for this
// program.
TEST_F(SelvaneDialogTest, AutostartBoxFollowsTheFileAndOkWritesOrRemovesIt)
{
    enum Before
    {
        NoFile,
        Ours,
        OtherProgram,
    };
    struct Case
    {
        const char *what;
        Before before;
        bool shown; // the box when the dialog opens
        bool ticked;
        bool fileAfter;
    };
    const Case cases[] = {
        {"no file, ticked", NoFile, false, true, true},
        {"no file, left cleared", NoFile, false, false, false},
        {"our file, cleared", Ours, true, false, false},
        {"our file, left ticked", Ours, true, true, true},
        {"a file naming another program", OtherProgram, false, false, false},
        {"a file naming another program, ticked", OtherProgram, false, true, true},
    };
    // One login serves the whole table. The form then shows the account that is logged in, so OK
    // has nothing to switch and asks nothing; a question would fail the case through the hook from
    // SetUp.
    CSelvaneProgram program(seams([] { return 0; }));
    program.login(QStringLiteral("rec"), QStringLiteral("pw1"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(m_configHome).removeRecursively();
        if (c.before != NoFile) {
            // In this block the name means a path and hides the CSelvaneProgram that the dialog
            // below is built on.
            const QString program =
                c.before == Ours ? Selvane::autostartProgram() : QStringLiteral("/opt/other/Selvane");
            ASSERT_TRUE(AutostartEntry::setEnabled(Selvane::autostartName(), program, true));
        }
        Selvane dialog(program);
        dialog.show();
        EXPECT_EQ(dialog.autoRunBox()->isChecked(), c.shown);
        dialog.autoRunBox()->setChecked(c.ticked);
        dialog.onBtnOk();
        EXPECT_EQ(QFile::exists(autostartFile()), c.fileAfter);
        // Existence alone would not tell a replaced file from the old one; this also asks which
        // program it starts.
        EXPECT_EQ(AutostartEntry::isEnabled(Selvane::autostartName(), Selvane::autostartProgram()), c.fileAfter)
            << "a written file starts this program";
        EXPECT_FALSE(dialog.isVisible());
    }
}

// The start-up login decides what OK does. When it left the program recording (rec with pw1), a
// changed account raises the question and an unchanged one does nothing. After a failed login, or
// one without the recording right, OK logs in at once, even with another user. The question gets
// only No or Escape here, so the old account stays.
TEST_F(SelvaneDialogTest, OkLogsInAgainOrAsksBeforeSwitchingTheAccount)
{
    struct Case
    {
        const char *what;
        QString startUser, startPassword; // the start-up login
        QString user, password;           // typed before OK
        // Returned by the hook: 1 is No, -1 is Escape. Where asked is false the value is not used.
        int answer;                       // the restart question's answer
        bool asked;
        bool logsIn; // OK logs in again, in this process
        int status;
        QString storedPassword; // also what the dialog shows when it opens again
        QString toolTip;
    };
    const QString ok = QStringLiteral("Torvin-Selvane:Login Success");
    const QString failed = QStringLiteral("Torvin-Selvane:Login Failed");
    const QList<Case> cases{
        {"after a failed start-up login", "rec", "bad", "rec", "pw1", -1, false, true, CRunStatus::Running, "pw1", ok},
        {"a failed OK shows the account just tried", "rec", "bad", "rec", "bad2", -1, false, true,
         CRunStatus::LoginFailed, "bad2", failed},
        {"without the recording right", "viewer", "pw2", "rec", "pw1", -1, false, true, CRunStatus::Running, "pw1", ok},
        {"unchanged account", "rec", "pw1", "rec", "pw1", -1, false, false, CRunStatus::Running, "pw1", ok},
        {"changed password, No", "rec", "pw1", "rec", "typed", 1, true, false, CRunStatus::Running, "pw1", ok},
        {"changed user, closed by Escape", "rec", "pw1", "viewer", "pw2", -1, true, false, CRunStatus::Running, "pw1",
         ok},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        useNewRoot();
        restartScript();
        int questions = 0;
        CMessageBox::setExecHook([&questions, &c](CMessageBox &) {
            ++questions;
            return c.answer;
        });
        CSelvaneProgram program(seams([] { return 0; }));
        Selvane dialog(program);
        dialog.setAccount(c.startUser, c.startPassword);
        dialog.login();
        // The start-up login has already called UserLogin, so only the difference counts as OK's.
        const qsizetype loginsBefore = script().callsTo("UserLogin").size();

        // Showing refills the form from the stored account, so the typed text has to follow it.
        dialog.show();
        dialog.userNameEdit()->setText(c.user);
        dialog.passwordEdit()->setText(c.password);
        dialog.onBtnOk();
        EXPECT_EQ(questions, c.asked ? 1 : 0);
        EXPECT_EQ(script().callsTo("UserLogin").size() - loginsBefore, c.logsIn ? 1 : 0);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(status(), c.status);
        EXPECT_EQ(dialog.trayIcon()->toolTip(), c.toolTip);

        // Opening again shows what is stored, not what was typed.
        dialog.show();
        EXPECT_EQ(dialog.passwordEdit()->text(), c.storedPassword);
        dialog.hide();
    }
}

TEST_F(SelvaneDialogTest, DraggedByAnEmptySpotOnlyAndCutToRoundCorners)
{
    CSelvaneProgram program(seams([] { return 0; }));
    Selvane dialog(program);
    dialog.move(100, 100);
    dialog.show();
    const QRegion mask = dialog.mask();
    EXPECT_FALSE(mask.contains(QPoint(0, 0))) << "the corner is cut";
    EXPECT_TRUE(mask.contains(QPoint(240, 160)));

    // Plays press, move and release at a point of the dialog, sent to the child lying there or
    // else to the dialog itself, as the window system would deliver them. Each event carries its
    // position both in the target's coordinates and on the screen.
    auto drag = [&dialog](QPoint from, QPoint by) {
        QWidget *target = dialog.childAt(from) ? dialog.childAt(from) : &dialog;
        const QPoint local = target->mapFrom(&dialog, from);
        const QPoint global = dialog.mapToGlobal(from);
        QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        QMouseEvent move(QEvent::MouseMove, local + by, global + by, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, local + by, global + by, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(target, &release);
    };
    struct Case
    {
        const char *what;
        QPoint at;
        bool moves;
    };
    const QLabel *label = dialog.findChild<QLabel *>(QStringLiteral("labelUserName"));
    ASSERT_NE(label, nullptr);
    const Case cases[] = {
        {"the empty title band", QPoint(400, 30), true},
        {"on the user name label", label->geometry().center(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Read anew for each case, since the first one leaves the dialog 30 right and 20 down of
        // where it stood.
        const QPoint before = dialog.pos();
        drag(c.at, QPoint(30, 20));
        // Qt passes a mouse event that a child ignores on to its parent, so the dialog may still
        // get the label's press and must not take it for a drag.
        EXPECT_EQ(dialog.pos() - before, c.moves ? QPoint(30, 20) : QPoint(0, 0));
    }
}

} // namespace
