/*
 * Checks the small panels of the live view: colour control, PTZ pad, cruise dialog, fisheye tool
 * and shared button painter. Each test builds a panel without a parent or under a local host,
 * drives its real child widgets, and compares the emitted signals with a table of cases. Signals
 * are caught by a QSignalSpy, or by a PairLog where pairs of two ints are compared as text. Most
 * tables build a new panel per row so that no state leaks between rows; tests that reuse one panel
 * clear the log or the field first. The static dialog runner outlives a panel and has to be put
 * back by the test that sets it.
 */
#include "LiveViewTestSupport.h"

#include "CColorControlWidget.h"
#include "CCommandButton.h"
#include "CPTZButtons.h"
#include "CPointTourDialog.h"
#include "CPtzCtrlPanel.h"
#include "CToolButtonPainter.h"
#include "CVRToolWidget.h"
#include "ui_CColorControl.h"
#include "ui_CPointTourDialog.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace liveviewtest;

namespace {
// Turns emission i of a four-int signal into a vector, so that one comparison covers all four
// values. The index must be below spy.count(), which is why the slider tests assert the count
// before they call this.
std::vector<int> colours(const QSignalSpy &spy, int i)
{
    std::vector<int> v;
    for (int k = 0; k < 4; ++k)
        v.push_back(spy.at(i).at(k).toInt());
    return v;
}
} // namespace

// The slider runs from 1 to 100 and the emitted value is position * 128 / 100 in integer
// arithmetic. Position 99 gives 12672 / 100 = 126, not 127, so the product is cut off rather than
// rounded, and position 25 gives exactly 32.
TEST(ColourPanel, SliderPositionsTravelInTheLibrarysScale)
{
    struct Case
    {
        int position, value;
    };
    const Case cases[] = {{1, 1}, {50, 64}, {99, 126}, {100, 128}, {25, 32}};
    for (const Case &c : cases) {
        CColorControlWidget panel(nullptr);
        // QSlider emits valueChanged only when the value really changes. Value 128 puts the slider
        // at 100 before the row for position 1, and value 0 puts it at 1 before the others, so
        // each setValue below is a true move and gives one signal.
        panel.setColor(c.position == 1 ? 128 : 0, 64, 64, 64); // the slider starts elsewhere
        QSignalSpy spy(&panel, &CColorControlWidget::colorChanged);
        panel.form()->m_chromaSlider->setValue(c.position);
        ASSERT_EQ(spy.count(), 1) << "position " << c.position;
        EXPECT_EQ(colours(spy, 0), (std::vector<int>{c.value, 64, 64, 64})) << "position " << c.position;
        EXPECT_EQ(panel.form()->m_chromaValue->text(), QString::number(c.position));
    }
    // Each slider changes its own place among brightness, contrast, saturation, hue.
    CColorControlWidget panel(nullptr);
    // One panel serves all three moves here, so the values add up: each signal carries the full
    // set of four, including what the earlier moves changed. The last one therefore still shows
    // contrast 128 and saturation 1.
    panel.setColor(64, 64, 64, 64);
    QSignalSpy spy(&panel, &CColorControlWidget::colorChanged);
    panel.form()->m_contrastSlider->setValue(100);
    panel.form()->m_saturationSlider->setValue(1);
    panel.form()->m_hueSlider->setValue(99);
    ASSERT_EQ(spy.count(), 3);
    EXPECT_EQ(colours(spy, 0), (std::vector<int>{64, 128, 64, 64}));
    EXPECT_EQ(colours(spy, 1), (std::vector<int>{64, 128, 1, 64}));
    EXPECT_EQ(colours(spy, 2), (std::vector<int>{64, 128, 1, 126}));
}

// The way back is value * 100 / 128 with 1 as the lowest position. Value 127 gives 99.2 and shows
// 99, while 0 would fall below the slider's range and shows 1. Loading values must stay silent, or
// showing a channel's colours would send them straight back as a change.
TEST(ColourPanel, SetColorShowsValuesWithoutEmitting)
{
    struct Case
    {
        int value, position;
    };
    const Case cases[] = {{64, 50}, {0, 1}, {128, 100}, {127, 99}, {1, 1}};
    for (const Case &c : cases) {
        CColorControlWidget panel(nullptr);
        // The spy is attached before setColor, so that a signal sent during loading would be
        // counted.
        QSignalSpy changed(&panel, &CColorControlWidget::colorChanged);
        panel.setColor(c.value, c.value, c.value, c.value);
        for (QSlider *s : {panel.form()->m_chromaSlider, panel.form()->m_contrastSlider,
                           panel.form()->m_saturationSlider, panel.form()->m_hueSlider})
            EXPECT_EQ(s->value(), c.position) << "value " << c.value;
        EXPECT_EQ(changed.count(), 0) << "value " << c.value;
    }
}

// A new panel has its slider at 1 while the labels already read 64, so label and slider agree only
// after a setColor or a move. The panel is never shown, hence isHidden() in the last check:
// isVisible() would be false for any child of an unshown window.
TEST(ColourPanel, LabelsReadSixtyFourUntilTheFirstMove)
{
    CColorControlWidget panel(nullptr);
    EXPECT_EQ(panel.form()->m_chromaSlider->value(), 1);
    for (QLabel *l : {panel.form()->m_chromaValue, panel.form()->m_hueValue, panel.form()->m_contrastValue,
                      panel.form()->m_saturationValue})
        EXPECT_EQ(l->text(), "64");
    EXPECT_TRUE(panel.form()->m_btnSetDefault->isHidden());
}

TEST(ColourPanel, ResetSendsNeutralOnceThenDefault)
{
    for (int start : {50, 90}) {
        CColorControlWidget panel(nullptr);
        // Gives 50 * 128 / 100 + 1 = 65 and 90 * 128 / 100 + 1 = 116. On the slider's scale 65 is
        // 50.78, right beside the neutral position 50, so a reset that relied on the slider's
        // movement alone could send nothing. The other three colours are neutral already and do
        // not move.
        panel.setColor(start * 128 / 100 + 1, 64, 64, 64);
        // Both handlers append to one list, which proves the order across two signals as well as
        // the number of emissions; two separate spies could not show which came first.
        QStringList order;
        QSignalSpy changed(&panel, &CColorControlWidget::colorChanged);
        QObject::connect(&panel, &CColorControlWidget::colorChanged, [&] { order << "changed"; });
        QObject::connect(&panel, &CColorControlWidget::defaultColor, [&] { order << "default"; });
        QTest::mouseClick(panel.resetButton(), Qt::LeftButton);
        EXPECT_EQ(order, (QStringList{"changed", "default"})) << "from " << start;
        EXPECT_EQ(colours(changed, 0), (std::vector<int>{64, 64, 64, 64})) << "from " << start;
        EXPECT_EQ(panel.form()->m_hueSlider->value(), 50);
        EXPECT_EQ(panel.form()->m_chromaValue->text(), "50");
    }
}

// Each sector sends its command with 1 on press and 0 on release, so a held button keeps the
// camera moving until it is let go. The command numbers do not follow the clockwise order of the
// table: up, down, left and right are 0 to 3, the diagonals 4 to 7.
TEST(PtzPanel, PadSectorsEmitTheirCommandOnPressAndRelease)
{
    struct Case
    {
        const char *name;
        QPoint at;
        int command;
    };
    // A point inside each sector, between the inner and the outer ring.
    const Case cases[] = {{"up", {46, 10}, 0},         {"up-right", {70, 20}, 6}, {"right", {82, 46}, 3},
                          {"down-right", {70, 70}, 7}, {"down", {46, 82}, 1},     {"down-left", {22, 70}, 5},
                          {"left", {10, 46}, 2},       {"up-left", {22, 20}, 4}};
    CPtzCtrlPanel panel(nullptr);
    // The panel is shown first because childAt() finds visible children only.
    panel.show();
    PairLog log;
    QObject::connect(&panel, &CPtzCtrlPanel::ptzContral, [&](int a, int b) { log(a, b); });
    for (const Case &c : cases) {
        log.items.clear();
        QWidget *target = panel.pad()->childAt(c.at);
        ASSERT_NE(target, nullptr) << c.name;
        // The table holds pad coordinates, but QTest expects a position inside the widget that
        // gets the event, so the point is mapped from the pad into the sector found there.
        const QPoint local = target->mapFrom(panel.pad(), c.at);
        QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, local);
        QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, local);
        EXPECT_EQ(describe(log.items), describe({{c.command, 1}, {c.command, 0}})) << c.name;
        log.items.clear();
        QTest::mousePress(target, Qt::RightButton, Qt::NoModifier, local);
        QTest::mouseRelease(target, Qt::RightButton, Qt::NoModifier, local);
        EXPECT_TRUE(log.items.empty()) << c.name << ": the right button sends nothing";
    }
    log.items.clear();
    QWidget *centre = panel.pad()->childAt(QPoint(46, 46));
    ASSERT_NE(centre, nullptr);
    // The centre of the pad is a child of its own and is disabled, so Qt does not pass the click
    // to its mouse handlers. The log was cleared above, which makes an empty log proof for this
    // click alone.
    EXPECT_FALSE(centre->isEnabled());
    QTest::mousePress(centre, Qt::LeftButton, Qt::NoModifier, centre->mapFrom(panel.pad(), QPoint(46, 46)));
    QTest::mouseRelease(centre, Qt::LeftButton, Qt::NoModifier, centre->mapFrom(panel.pad(), QPoint(46, 46)));
    EXPECT_TRUE(log.items.empty()) << "the centre disc sends nothing";
}

// Sixteen points lie clockwise from the top, 22.5 degrees apart, around the centre (46, 46) with
// radius 46 outside and 20 inside, rounded to whole pixels. Outer point 1 is 46 + 46 * sin 22.5 =
// 63.6 and 46 - 46 * cos 22.5 = 3.5, which gives (64, 4).
TEST(PtzPanel, RingPointsMatchThePadsGeometry)
{
    const QPoint outer[] = {{46, 0},  {64, 4},  {79, 13}, {88, 28}, {92, 46}, {88, 64}, {79, 79}, {64, 88},
                            {46, 92}, {28, 88}, {13, 79}, {4, 64},  {0, 46},  {4, 28},  {13, 13}, {28, 4}};
    const QPoint inner[] = {{46, 26}, {54, 28}, {60, 32}, {64, 38}, {66, 46}, {64, 54}, {60, 60}, {54, 64},
                            {46, 66}, {38, 64}, {32, 60}, {28, 54}, {26, 46}, {28, 38}, {32, 32}, {38, 28}};
    for (int k = 0; k < 16; ++k) {
        EXPECT_EQ(CPTZButtons::ringPoint(k, true), outer[k]) << "outer " << k;
        EXPECT_EQ(CPTZButtons::ringPoint(k, false), inner[k]) << "inner " << k;
    }
}

TEST(PtzPanel, LensButtonsSpeedPresetsAndCruisesEmitTheirCommands)
{
    CPtzCtrlPanel panel(nullptr);
    panel.show();
    PairLog log;
    QObject::connect(&panel, &CPtzCtrlPanel::ptzContral, [&](int a, int b) { log(a, b); });

    // The commands are listed in the order of lensButtons(), and that order is not numeric: the
    // third button sends 13 and the fourth 12. A full click yields the pair with 1 on press and 0
    // on release, as on the pad.
    const int lensCommands[] = {8, 9, 13, 12, 10, 11};
    ASSERT_EQ(panel.lensButtons().size(), 6);
    for (int i = 0; i < 6; ++i) {
        log.items.clear();
        QTest::mouseClick(panel.lensButtons()[i], Qt::LeftButton);
        EXPECT_EQ(describe(log.items), describe({{lensCommands[i], 1}, {lensCommands[i], 0}})) << "lens " << i;
    }

    struct Case
    {
        const char *name;
        QComboBox *list;
        const char *selected;
        QToolButton *button;
        int command, value;
    };
    // These buttons act on the number selected in their list and send one pair per click, with
    // that number as the second value and no stop. The table takes its pointers from the panel
    // above, so it cannot be built before it.
    const Case cases[] = {
        {"jump", panel.presetList(), "255", panel.jumpButton(), 14, 255},
        {"add", panel.presetList(), "1", panel.addButton(), 15, 1},
        {"delete", panel.presetList(), "17", panel.deleteButton(), 16, 17},
        {"start", panel.cruiseList(), "3", panel.startButton(), 17, 3},
        {"stop", panel.cruiseList(), "32", panel.stopButton(), 18, 32},
    };
    for (const Case &c : cases) {
        log.items.clear();
        c.list->setCurrentText(QString::fromLatin1(c.selected));
        c.button->click();
        EXPECT_EQ(describe(log.items), describe({{c.command, c.value}})) << c.name;
    }

    log.items.clear();
    // The slider starts at 5, so 8 and then 1 are both real changes and give one command 24 each.
    // Setting 5 first would emit nothing.
    EXPECT_EQ(panel.speedSlider()->value(), 5);
    panel.speedSlider()->setValue(8);
    panel.speedSlider()->setValue(1);
    EXPECT_EQ(describe(log.items), describe({{24, 8}, {24, 1}}));
    EXPECT_EQ(panel.speedLabel()->text(), "1");
}

TEST(PtzPanel, SetTourRunsTheCruiseDialogForTheSelectedCruiseAndRelaysIt)
{
    CPtzCtrlPanel panel(nullptr);
    QSignalSpy cruise(&panel, &CPtzCtrlPanel::cruiseControl);
    QString shownCruise;
    // The runner stands in for the modal loop, which would otherwise block the test until someone
    // closed the dialog. It works the dialog while the panel's click handler is still running. The
    // static_cast is valid only as long as the set-tour button opens a CPointTourDialog.
    CPtzCtrlPanel::setDialogRunner([&](QDialog &d) {
        auto &dialog = static_cast<CPointTourDialog &>(d);
        shownCruise = dialog.form()->m_leCruise->text();
        dialog.form()->m_cmbPreset->setCurrentText("3");
        dialog.form()->m_btnAdd->click();
        return 0;
    });
    panel.cruiseList()->setCurrentText("7");
    panel.setTourButton()->click();
    // The runner is static and its lambda refers to shownCruise on this stack frame, so it must be
    // removed before the test ends. It is removed ahead of the assertions because a failed ASSERT
    // returns from the test at once.
    CPtzCtrlPanel::setDialogRunner(nullptr);
    EXPECT_EQ(shownCruise, "7");
    ASSERT_EQ(cruise.count(), 1);
    // The four values are the add command 19, cruise 7 from the panel's list, preset 3 chosen in
    // the dialog, and 5, the stay time the dialog starts with, since the runner never touched that
    // field.
    EXPECT_EQ(cruise.at(0).at(0).toInt(), 19);
    EXPECT_EQ(cruise.at(0).at(1).toInt(), 7);
    EXPECT_EQ(cruise.at(0).at(2).toInt(), 3);
    EXPECT_EQ(cruise.at(0).at(3).toInt(), 5);
}

// Only adding needs a stay time, and both 5 and 99 are accepted. Removing sends 0 in its place
// even when the field is empty, and clearing sends 0 for preset and stay although preset 3 and
// stay 40 are set in the dialog.
TEST(CruiseDialog, ActionsEmitTheirValuesAndStayTimesAreChecked)
{
    struct Case
    {
        const char *name;
        const char *stay;
        // A plain function pointer that picks the button from the dialog of the current row; the
        // lambdas below convert to it because they capture nothing.
        QToolButton *(*button)(CPointTourDialog &);
        std::vector<int> sent; // empty: nothing sent
        const char *toast;
    };
    auto add = [](CPointTourDialog &d) { return d.form()->m_btnAdd; };
    auto remove = [](CPointTourDialog &d) { return d.form()->m_btnRemove; };
    auto clear = [](CPointTourDialog &d) { return d.form()->m_btnClear; };
    const Case cases[] = {
        {"add with the default stay", "5", add, {19, 2, 3, 5}, "Add preset succeed"},
        {"add with the longest stay", "99", add, {19, 2, 3, 99}, "Add preset succeed"},
        {"add with a short stay", "4", add, {}, "Stay time must be 5 to 99 seconds"},
        {"add without a stay", "", add, {}, "Stay time must be 5 to 99 seconds"},
        {"remove without a stay", "", remove, {20, 2, 3, 0}, "Delete preset succeed"},
        {"clear ignores preset and stay", "40", clear, {21, 2, 0, 0}, "Clear preset succeed"},
    };
    for (const Case &c : cases) {
        CPointTourDialog dialog(nullptr);
        dialog.setCruise(2);
        dialog.form()->m_cmbPreset->setCurrentText("3");
        // setText() does not pass through a validator, so values such as 4 or an empty text reach
        // the check that runs on the click.
        dialog.form()->m_leStayTime->setText(QString::fromLatin1(c.stay));
        QSignalSpy spy(&dialog, &CPointTourDialog::cruiseControl);
        c.button(dialog)->click();
        if (c.sent.empty()) {
            EXPECT_EQ(spy.count(), 0) << c.name;
        } else {
            ASSERT_EQ(spy.count(), 1) << c.name;
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(spy.at(0).at(k).toInt(), c.sent[size_t(k)]) << c.name << " value " << k;
        }
        EXPECT_EQ(toastText(), QString::fromLatin1(c.toast)) << c.name;
    }
}

// Typing is filtered key by key: a leading 0 and letters are refused, and a third digit is
// dropped, so 123 leaves 12. A single digit such as 4 can still be typed on its way to 45, which
// is why the lower bound has to be checked again when adding.
TEST(CruiseDialog, FieldsAcceptOnlyWhatTheCruiseTakes)
{
    CPointTourDialog dialog(nullptr);
    EXPECT_FALSE(dialog.form()->m_leCruise->isEnabled());
    EXPECT_EQ(dialog.form()->m_leCruise->text(), "1");
    EXPECT_EQ(dialog.form()->m_cmbPreset->count(), 255);
    // The presets count from 1, so the item at index 254 is number 255.
    EXPECT_EQ(dialog.form()->m_cmbPreset->itemText(254), "255");
    EXPECT_EQ(dialog.objectName(), "BoxDialog_CPointTourDialog");
    QLineEdit *stay = dialog.form()->m_leStayTime;
    struct Case
    {
        const char *typed;
        const char *kept;
    };
    const Case cases[] = {{"7", "7"}, {"45", "45"}, {"0", ""}, {"123", "12"}, {"a1", "1"}};
    for (const Case &c : cases) {
        // One dialog serves all rows, so the field is emptied first; otherwise the two-digit limit
        // would apply to what the previous row left behind.
        stay->clear();
        QTest::keyClicks(stay, QString::fromLatin1(c.typed));
        EXPECT_EQ(stay->text(), QString::fromLatin1(c.kept)) << "typed " << c.typed;
    }
}

// Every id in these tables equals mount * 11 + shape: wall (1) with shape 5 is 16, and mount 4
// with shape 10 is 54. Mount 1 with shape 3 would be 14, which has no button, so nothing is
// checked and checkedId() returns -1.
TEST(FisheyeTool, ButtonSetsAndCheckedStateFollowTheKind)
{
    struct Case
    {
        const char *name;
        int kind, mount, shape;
        bool ceiling, wall;
        int checkedId; // -1 none
        int rowLayout, buttons;
    };
    const Case cases[] = {
        {"ceiling grid", 1, 0, 7, true, false, 7, 1, 12},
        {"wall rectangle", 2, 1, 5, false, true, 16, 1, 12},
        {"a pair without a button", 4, 1, 3, false, true, -1, 1, 12},
        {"one row", 3, 4, 10, false, false, 54, 2, 5},
        {"one row, first button", 5, 4, 0, false, false, 44, 2, 5},
    };
    for (const Case &c : cases) {
        // The host is declared before the tool so that the tool is destroyed first. In the other
        // order the host would delete a child that lives on the stack.
        QWidget host;
        CVRToolWidget tool(c.kind, c.mount, c.shape, &host);
        EXPECT_EQ(tool.rowLayout(), c.rowLayout) << c.name;
        EXPECT_EQ(tool.shapeGroup()->buttons().size(), c.buttons) << c.name;
        // The mount buttons are checked only where the tool has them, so the ceiling and wall
        // columns of a row count only then.
        if (tool.ceilingButton()) {
            EXPECT_EQ(tool.ceilingButton()->isChecked(), c.ceiling) << c.name;
            EXPECT_EQ(tool.wallButton()->isChecked(), c.wall) << c.name;
        }
        EXPECT_EQ(tool.shapeGroup()->checkedId(), c.checkedId) << c.name;
    }
}

TEST(FisheyeTool, ClickingAShapeEmitsMountAndShape)
{
    struct Case
    {
        const char *name;
        int kind, id, mount, shape;
    };
    const Case cases[] = {{"wall rectangle", 2, 16, 1, 5},
                          {"first one-row button", 3, 44, 4, 0},
                          {"one-row grid of three", 3, 54, 4, 10},
                          {"ceiling ball bowl", 1, 2, 0, 2}};
    for (const Case &c : cases) {
        QWidget host;
        // The tool starts with mount 0 and shape 0 whatever the row, so a click on id 16 has to
        // move the mount display to the wall as well as report mount 1 and shape 5.
        CVRToolWidget tool(c.kind, 0, 0, &host);
        QSignalSpy spy(&tool, &CVRToolWidget::sig_setVRMountAndShapeType);
        tool.shapeGroup()->button(c.id)->click();
        ASSERT_EQ(spy.count(), 1) << c.name;
        EXPECT_EQ(spy.at(0).at(0).toInt(), c.mount) << c.name;
        EXPECT_EQ(spy.at(0).at(1).toInt(), c.shape) << c.name;
        EXPECT_EQ(tool.shapeGroup()->checkedId(), c.id) << c.name;
        if (c.kind != 3) {
            EXPECT_EQ(tool.wallButton()->isChecked(), c.mount == 1) << c.name;
        }
    }
    QWidget host;
    CVRToolWidget tool(1, 0, 0, &host);
    QSignalSpy spy(&tool, &CVRToolWidget::sig_setVRMountAndShapeType);
    tool.wallButton()->click();
    EXPECT_EQ(spy.count(), 0) << "mount buttons only show the mount";
    tool.setSmallButtons(1);
    EXPECT_EQ(tool.wallButton()->size(), QSize(10, 10));
    tool.setSmallButtons(0);
    EXPECT_EQ(tool.shapeGroup()->button(0)->maximumSize(), QSize(20, 20));
}

// On an area of 800 x 600 at the origin, a panel of 200 x 100 belongs at (300, 250). An oversized
// panel would get (width - (width + 500)) / 2 = -250, and the lower bound brings it back to the
// corner so that its top left part stays reachable.
TEST(FloatingPanels, CentreOnTheScreenAndNeverBeyondItsTopLeftCorner)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case
    {
        const char *name;
        QSize size;
        QPoint expected;
    };
    const Case cases[] = {
        {"a small panel is centred",
         {200, 100},
         {qMax(area.left(), (area.width() - 200) / 2), qMax(area.top(), (area.height() - 100) / 2)}},
        {"a panel larger than the screen sits at its corner",
         {area.width() + 500, area.height() + 500},
         area.topLeft()},
    };
    for (const Case &c : cases) {
        CColorControlWidget colour(nullptr);
        // The minimum size is set as well, so that the layout cannot settle on something smaller
        // than the row asks for.
        colour.setMinimumSize(c.size);
        colour.resize(c.size);
        colour.show();
        EXPECT_EQ(colour.pos(), c.expected) << "colour panel: " << c.name;
        CPtzCtrlPanel ptz(nullptr);
        ptz.setMinimumSize(c.size);
        ptz.resize(c.size);
        ptz.show();
        // The expected place is worked out from the PTZ panel's actual size, not from the size in
        // the table, so it holds even if the panel did not take the requested size.
        EXPECT_EQ(ptz.pos(), QPoint(qMax(area.left(), (area.width() - ptz.width()) / 2),
                                    qMax(area.top(), (area.height() - ptz.height()) / 2)))
            << "PTZ panel: " << c.name;
    }
}

namespace {
// Counts the paint events that reach the button itself. An event filter that handles the paint
// event keeps paintEvent from being called, so the count stays 0.
class CountingButton : public QToolButton
{
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        ++paints;
        QToolButton::paintEvent(event);
    }
};
} // namespace

TEST(ToolButtonPainter, PaintsToolButtonsInPlaceOfTheirOwnPainting)
{
    CountingButton plain;
    plain.resize(18, 18);
    (void)plain.grab();
    // This is the control: it proves that grab() triggers paintEvent on an unfiltered button,
    // without which a count of 0 below would mean nothing.
    EXPECT_GT(plain.paints, 0);

    CountingButton painted;
    painted.resize(18, 18);
    painted.setCheckable(true);
    painted.setChecked(true);
    painted.installEventFilter(CToolButtonPainter::Instance());
    const QImage image = painted.grab().toImage();
    EXPECT_EQ(painted.paints, 0) << "the shared painter handled the paint event";
    EXPECT_FALSE(image.isNull());
    EXPECT_EQ(CToolButtonPainter::Instance(), CToolButtonPainter::Instance());
}
