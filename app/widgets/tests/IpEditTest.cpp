/*
 * Checks an IPv4 editor made of four line edits with dots between them, and a list view that
 * reports right presses. An address set as a whole is spread over the fields, while typed keys go
 * to one field, which may pass the focus on to its neighbour. Tests that follow the focus use the
 * IpEditTyping fixture, because focus can be observed only in an active window; the others work on
 * a bare editor.
 */
#include "CMyIpAddrEdit.h"
#include "CMyIpPartLineEdit.h"
#include "CMyListView.h"

#include "WidgetTestSupport.h"
#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Gives the raw texts from left to right, so a leading zero such as in "010" is kept and shows up
// in a comparison.
QStringList fieldTexts(const CMyIpAddrEdit &e)
{
    QStringList t;
    for (int i = 0; i < 4; ++i)
        t << e.field(i)->text();
    return t;
}

TEST(IpEdit, SetTextAcceptsOnlyWholeDottedAddresses)
{
    const struct
    {
        const char *input;
        QStringList fields;
        const char *text;
    } cases[] = {
        {"192.168.1.10", {"192", "168", "1", "10"}, "192.168.1.10"},
        {"010.001.000.255", {"010", "001", "000", "255"}, "010.001.000.255"},
        {"0.0.0.0", {"0", "0", "0", "0"}, "0.0.0.0"},
        {"192.168.1.256", {"", "", "", ""}, "..."},
        {"1.2.3", {"", "", "", ""}, "..."},
        {"1.2.3.4.5", {"", "", "", ""}, "..."},
        {"", {"", "", "", ""}, "..."},
        {" 1.2.3.4", {"", "", "", ""}, "..."},
        {"1.2.3.", {"", "", "", ""}, "..."},
        {"300.1.1.1", {"", "", "", ""}, "..."},
        {"1.2.3.4a", {"", "", "", ""}, "..."},
    };
    for (const auto &c : cases) {
        CMyIpAddrEdit edit;
        edit.setText("9.9.9.9");
        edit.setText(c.input);
        EXPECT_EQ(fieldTexts(edit), c.fields) << c.input;
        EXPECT_EQ(edit.text(), c.text) << c.input;
    }
}

TEST(IpEdit, SetTextSignalsEveryChangedFieldButNoEdit)
{
    CMyIpAddrEdit edit;
    QSignalSpy changed(&edit, &CMyIpAddrEdit::textchanged);
    QSignalSpy edited(&edit, &CMyIpAddrEdit::textedited);
    edit.setText("10.0.0.1");
    ASSERT_EQ(changed.count(), 4);
    // The fields are filled one after the other and each change sends the text as it stands then.
    // The first signal has "10..." and the fourth the whole address.
    EXPECT_EQ(changed.at(0).at(0).toString(), "10...");
    EXPECT_EQ(changed.at(3).at(0).toString(), "10.0.0.1");
    edit.setText("10.0.0.2");
    EXPECT_EQ(changed.count(), 5) << "only the field that changed";
    // The edited signal is kept for typing, so setting the text from code must not raise it,
    // however many fields change.
    EXPECT_EQ(edited.count(), 0);
}

// An editor in an active window, so focus moves can be observed.
class IpEditTyping : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(200, 40);
        edit = new CMyIpAddrEdit(&window);
        edit->setGeometry(0, 0, 160, 24);
        window.show();
        // The window has to be active before a field takes the focus, since
        // QApplication::focusWidget() answers for the active window. If that fails, the assertion
        // in SetUp() keeps the test body from running.
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        edit->field(0)->setFocus();
    }
    // Answers -1 when the focus is on none of the four fields, so a lost focus cannot pass for
    // field 0.
    int focusedField() const
    {
        for (int i = 0; i < 4; ++i)
            if (QApplication::focusWidget() == edit->field(i))
                return i;
        return -1;
    }
    QWidget window;
    // A child of window, which deletes it.
    CMyIpAddrEdit *edit = nullptr;
};

TEST_F(IpEditTyping, NumbersThatCannotGrowMoveOn)
{
    // A field moves on once no further digit could give a number up to 255. "25" waits because 250
    // to 255 are possible, "26" moves because 260 is too large, and "01" still has room for a
    // third digit. In "256" the 6 is refused, which leaves "25" and the focus where they were, and
    // in "2a5" the letter is dropped.
    const struct
    {
        const char *typed;
        const char *field0;
        int focus;
    } cases[] = {
        {"3", "3", 0},     {"25", "25", 0}, {"26", "26", 1},  {"192", "192", 1}, {"100", "100", 1},
        {"255", "255", 1}, {"01", "01", 0}, {"256", "25", 0}, {"2a5", "25", 0},  {"1.", "1", 1},
    };
    for (const auto &c : cases) {
        // An empty string is no address, so this clears the four fields before the next case.
        edit->setText("");
        edit->field(0)->setFocus();
        QTest::keyClicks(edit->field(0), c.typed);
        EXPECT_EQ(edit->field(0)->text(), c.field0) << c.typed;
        EXPECT_EQ(focusedField(), c.focus) << c.typed;
    }
}

TEST_F(IpEditTyping, TypingAWholeAddressWalksThroughTheFields)
{
    QSignalSpy edited(edit, &CMyIpAddrEdit::textedited);
    QTest::keyClicks(edit->field(0), "192");
    ASSERT_EQ(focusedField(), 1);
    // keyClicks() sends its whole string to the one widget it is given, even if the focus moves on
    // the way. The widget with the focus is therefore asked for again before each number.
    QTest::keyClicks(QApplication::focusWidget(), "30");
    EXPECT_EQ(focusedField(), 2);
    QTest::keyClicks(QApplication::focusWidget(), "1.");
    EXPECT_EQ(focusedField(), 3);
    // Both the full number "255" and the period would move on from an earlier field. In the last
    // one there is nowhere to go, and the period must not end up in the text.
    QTest::keyClicks(QApplication::focusWidget(), "255.");
    EXPECT_EQ(focusedField(), 3) << "the last field never moves on";
    EXPECT_EQ(edit->text(), "192.30.1.255");
    EXPECT_EQ(edited.last().at(0).toString(), "192.30.1.255");
}

TEST_F(IpEditTyping, ArrowsCrossFieldsOnlyAtTheEdges)
{
    edit->setText("1.22.3.4");
    const struct
    {
        int field;
        int cursor;
        Qt::Key key;
        int focus;
        int cursorAfter;
    } cases[] = {
        {1, 0, Qt::Key_Left, 0, 1},  {1, 1, Qt::Key_Left, 1, 0}, {1, 2, Qt::Key_Right, 2, 0},
        {1, 1, Qt::Key_Right, 1, 2}, {0, 0, Qt::Key_Left, 0, 0}, {3, 1, Qt::Key_Right, 3, 1},
    };
    for (const auto &c : cases) {
        CMyIpPartLineEdit *f = edit->field(c.field);
        f->setFocus();
        // Set after the focus, so that gaining the focus cannot change the cursor afterwards.
        f->setCursorPosition(c.cursor);
        QTest::keyClick(f, c.key);
        EXPECT_EQ(focusedField(), c.focus) << "field " << c.field << " cursor " << c.cursor;
        EXPECT_EQ(edit->field(c.focus)->cursorPosition(), c.cursorAfter) << "field " << c.field;
    }
}

TEST_F(IpEditTyping, PeriodSelectsTheNextFieldAndBackspaceStays)
{
    edit->setText("1.22.3.4");
    edit->field(0)->setFocus();
    edit->field(0)->setCursorPosition(1);
    QTest::keyClick(edit->field(0), Qt::Key_Period);
    EXPECT_EQ(focusedField(), 1);
    // The next field arrives selected, so the first digit typed there replaces its old number.
    EXPECT_EQ(edit->field(1)->selectedText(), "22");
    edit->field(2)->setFocus();
    // At the start of a field Backspace has nothing of its own to delete, and it must not reach
    // into the field before.
    edit->field(2)->setCursorPosition(0);
    QTest::keyClick(edit->field(2), Qt::Key_Backspace);
    EXPECT_EQ(focusedField(), 2);
    EXPECT_EQ(edit->text(), "1.22.3.4");
}

TEST(IpEdit, DisabledEditorStillAnswersItsText)
{
    CMyIpAddrEdit edit;
    edit.setText("10.1.2.3");
    edit.setEditEnabled(false);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(edit.field(i)->isEnabled()) << i;
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(edit.dot(i)->isEnabled()) << i;
    // Just the fields and dots are switched off. The editor itself stays enabled, so its own state
    // does not tell whether it can be edited.
    EXPECT_TRUE(edit.isEnabled());
    EXPECT_EQ(edit.text(), "10.1.2.3");
}

TEST(IpEdit, FieldsShareTheWidthAndTheLastTakesTheRest)
{
    const struct
    {
        int width;
        int field;
        int last;
    } cases[] = {{100, 25, 25}, {101, 25, 26}, {103, 25, 28}};
    for (const auto &c : cases) {
        CMyIpAddrEdit edit;
        edit.resize(c.width, 20);
        edit.show();
        EXPECT_EQ(edit.field(1)->geometry(), QRect(c.field, 0, c.field, 20)) << c.width;
        EXPECT_EQ(edit.field(3)->geometry(), QRect(3 * c.field, 0, c.last, 20)) << c.width;
        // A dot is 6 wide and sits across the border between two fields, so for a border at 25 it
        // starts at 22.
        EXPECT_EQ(edit.dot(0)->geometry(), QRect(c.field - 3, 1, 6, 18)) << c.width;
    }
}

TEST(ListView, RightPressReportsTheCurrentItem)
{
    QStandardItemModel model;
    model.appendRow(new QStandardItem("a"));
    model.appendRow(new QStandardItem("b"));
    CMyListView view;
    view.setModel(&model);
    view.resize(200, 200);
    view.show();
    QSignalSpy spy(&view, &CMyListView::rightClicked);
    // Each press is released again: the test's mouse state lasts as long as
    // the process, and a button left down turns the next press into none.
    const auto press = [&](Qt::MouseButton button, QPoint at) {
        QTest::mousePress(view.viewport(), button, {}, at);
        QTest::mouseRelease(view.viewport(), button, {}, at);
    };
    // Well below the two rows, so the press hits no item.
    const QPoint empty(100, 190);
    press(Qt::RightButton, empty);
    EXPECT_EQ(spy.count(), 0) << "no current item yet";
    // The right press on "b" makes it the current item first, so the signal already carries row 1.
    const QPoint onB = view.visualRect(model.index(1, 0)).center();
    press(Qt::RightButton, onB);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.last().at(0).toModelIndex().row(), 1);
    press(Qt::RightButton, empty);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.last().at(0).toModelIndex().row(), 1) << "empty space reports the item current before";
    // A left press must add no signal, so the count stays at 2.
    press(Qt::LeftButton, onB);
    EXPECT_EQ(spy.count(), 2);
}

} // namespace
