/*
 * Checks the frame that windows draw for themselves: a title bar that moves, maximizes and closes
 * its window, and a dialog base that paints a title band and rounds its corners. The title bar
 * tests build a TitledDialog and the dialog tests a small CAddGroupDlg, and the tests that move a
 * window do it through drag(). Skin and settings are reached through static calls and shared by
 * the process, so a test sets them before it builds the widgets that depend on them.
 */
#include "CBoxDialog.h"
#include "CDialogTitle.h"
#include "CMainIni.h"
#include "CSkinManager.h"
#include "WidgetTestSupport.h"

#include <QApplication>
#include <QBitmap>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A dialog with a title bar, as the pages build them.
struct TitledDialog
{
    TitledDialog()
    {
        dialog.setWindowFlags(Qt::FramelessWindowHint);
        dialog.setGeometry(300, 200, 400, 300);
        title = new CDialogTitle(&dialog);
        title->setFixedHeight(30);
        title->setGeometry(0, 0, 400, 30);
        title->initSkin(CSkinManager::skinPath());
        title->setTitle("Device Config");
        dialog.show();
    }
    QWidget dialog;
    // A child of dialog, which deletes it, so there is no delete here.
    CDialogTitle *title;
};

// Plays a whole drag in the widget's own coordinates. The window may travel with the move, so the
// release at the same local point can lie elsewhere on the screen.
void drag(QWidget *w, QPoint from, QPoint to)
{
    QTest::mousePress(w, Qt::LeftButton, {}, from);
    // The move is built by hand to carry both the global position and the held left button. A move
    // event has no causing button, hence NoButton, while the second button argument says what is
    // down.
    QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(w->mapToGlobal(to)), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(w, &move);
    QTest::mouseRelease(w, Qt::LeftButton, {}, to);
}

TEST(TitleBar, ButtonsSitAtTheRightAndTheTitleNamesTheWindow)
{
    CSkinManager::loadSkin();
    TitledDialog t;
    EXPECT_EQ(t.dialog.windowTitle(), "Device Config");
    EXPECT_EQ(t.title->objectName(), "DlgTitleBar");
    EXPECT_EQ(t.title->closeButton()->objectName(), "SysClose");
    // The bar is 400 wide, with a margin of 5 and a button of 20, so the close button starts at
    // 375. The maximize button stands 22 further left, at 353, which leaves a gap of 2.
    EXPECT_EQ(t.title->closeButton()->geometry(), QRect(400 - 5 - 20, 5, 20, 20));
    EXPECT_EQ(t.title->maxButton()->geometry(), QRect(400 - 5 - 20 - 22, 5, 20, 20));
    EXPECT_TRUE(t.title->minButton()->isHidden());
    EXPECT_TRUE(t.title->maxButton()->isVisible());
    EXPECT_FALSE(t.title->closeButton()->icon().isNull());
}

TEST(TitleBar, DoubleClickTogglesMaximizeUnlessMinimizeWasHidden)
{
    CSkinManager::loadSkin();
    TitledDialog t;
    const QRect normal = t.dialog.geometry();
    // The minimize button of a fresh bar is hidden too, yet this double click works. What turns
    // the double click off is the explicit setMinButtonHidden(true) further down.
    QTest::mouseDClick(t.title, Qt::LeftButton, {}, QPoint(50, 15));
    EXPECT_TRUE(t.title->isMaximized());
    EXPECT_EQ(t.dialog.geometry(), t.dialog.screen()->availableGeometry());
    EXPECT_EQ(t.title->maxButton()->toolTip(), "Normal");
    EXPECT_TRUE(t.title->maxButton()->isChecked());
    QTest::mouseDClick(t.title, Qt::LeftButton, {}, QPoint(50, 15));
    EXPECT_FALSE(t.title->isMaximized());
    EXPECT_EQ(t.dialog.geometry(), normal);
    EXPECT_EQ(t.title->maxButton()->toolTip(), "Max");

    t.title->setMinButtonHidden(false);
    QTest::mouseDClick(t.title, Qt::LeftButton, {}, QPoint(50, 15));
    EXPECT_TRUE(t.title->isMaximized()) << "shown again, the double click still works";
    // Brings the window back to normal size first. The last double click would then have to
    // maximize it, so finding it not maximized shows that the click was ignored.
    QTest::mouseDClick(t.title, Qt::LeftButton, {}, QPoint(50, 15));
    t.title->setMinButtonHidden(true);
    QTest::mouseDClick(t.title, Qt::LeftButton, {}, QPoint(50, 15));
    EXPECT_FALSE(t.title->isMaximized());
}

TEST(TitleBar, DraggingMovesTheWindowAndRestoresAMaximizedOneFirst)
{
    CSkinManager::loadSkin();
    TitledDialog t;
    const QPoint start = t.dialog.pos();
    drag(t.title, QPoint(50, 15), QPoint(80, 35));
    // From (50, 15) to (80, 35) is a shift of (30, 20), and the window has to follow by exactly
    // that.
    EXPECT_EQ(t.dialog.pos(), start + QPoint(30, 20)) << "moved by hand where the platform refuses its own move";

    t.title->onMaxNormal(true);
    ASSERT_TRUE(t.title->isMaximized());
    const QPoint maxPos = t.dialog.pos();
    drag(t.title, QPoint(50, 15), QPoint(60, 25));
    EXPECT_FALSE(t.title->isMaximized());
    EXPECT_EQ(t.dialog.size(), QSize(400, 300));
    // The size goes back to the normal one, but the position counts from where the maximized
    // window stood, not from the old (300, 200).
    EXPECT_EQ(t.dialog.pos(), maxPos + QPoint(10, 10));
}

TEST(TitleBar, CloseHidesTheWindowAndTells)
{
    CSkinManager::loadSkin();
    TitledDialog t;
    QSignalSpy closed(t.title, &CDialogTitle::closed);
    QTest::mouseClick(t.title->closeButton(), Qt::LeftButton);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(t.dialog.isVisible());
}

TEST(TitleBar, WithASystemFrameNoButtonsShowButTheBarStillWorks)
{
    // Set before the dialog is built, so the bar finds the setting from its construction on.
    CMainIni::setHasFrame(true);
    TitledDialog t;
    EXPECT_TRUE(t.title->minButton()->isHidden());
    EXPECT_TRUE(t.title->maxButton()->isHidden());
    EXPECT_TRUE(t.title->closeButton()->isHidden());
    QTest::mouseDClick(t.title, Qt::LeftButton, {}, QPoint(50, 15));
    EXPECT_TRUE(t.title->isMaximized());
}

TEST(TitleBar, LogoIsDrawnWhenTheSkinHasOne)
{
    // The colour here is compared with that at (200, 2), a spot of the bar away from the logo.
    // Different colours mean that a picture was drawn, equal ones that the background shows
    // through.
    const QPoint logoCentre(12, 15);
    {
        CSkinManager::loadSkin();
        TitledDialog with;
        const QImage img = with.title->grab().toImage();
        EXPECT_NE(img.pixelColor(logoCentre), img.pixelColor(200, 2)) << "the shipped logo";
    }
    TempAppDir app; // a skin without pictures
    CSkinManager::loadSkin();
    TitledDialog without;
    const QImage img = without.title->grab().toImage();
    EXPECT_EQ(img.pixelColor(logoCentre), img.pixelColor(200, 2)) << "no logo: the bar's own background";
}

// Q_OBJECT gives this class its own meta-object, and with it the class name that the object name
// below contains. Since the class is declared in a source file, the .moc include at the end is
// needed to build it.
class CAddGroupDlg : public CBoxDialog
{
    Q_OBJECT
public:
    CAddGroupDlg()
    {
        auto *layout = new QVBoxLayout(this);
        // The top margin of 60 and the bottom one of 20 leave bare dialog at both ends. The drag
        // test presses there, at y 10 and y 180 of 200.
        layout->setContentsMargins(20, 60, 20, 20);
        label = new QLabel("Group Name", this);
        edit = new QLineEdit(this);
        layout->addWidget(label);
        layout->addWidget(edit);
        layout->addStretch();
        setGeometry(100, 100, 300, 200);
    }
    QLabel *label;
    QLineEdit *edit;
};

TEST(BoxDialog, NamedForTheStyleSheetWithoutFrameOrHelpButton)
{
    CAddGroupDlg dlg;
    // While the base constructor runs, the object's class still reads as CBoxDialog. The derived
    // name can therefore be taken in only later, and the test looks after show().
    dlg.show();
    EXPECT_EQ(dlg.objectName(), "BoxDialog_CAddGroupDlg");
    EXPECT_TRUE(dlg.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_FALSE(dlg.windowFlags() & Qt::WindowContextHelpButtonHint);
}

TEST(BoxDialog, EmptySpotsDragTheDialogButChildrenDoNot)
{
    CAddGroupDlg dlg;
    dlg.show();
    const struct
    {
        const char *name;
        QWidget *target;
        QPoint at;
        // How far the dialog is expected to shift. Zero means that the child kept the mouse for
        // itself.
        QPoint moved;
    } cases[] = {
        {"band", &dlg, QPoint(150, 10), QPoint(25, 15)},
        {"empty form below the band", &dlg, QPoint(150, 180), QPoint(25, 15)},
        {"label", dlg.label, QPoint(5, 5), QPoint(0, 0)},
        {"field", dlg.edit, QPoint(5, 5), QPoint(0, 0)},
    };
    for (const auto &c : cases) {
        // Read anew for each case, because the cases before may have moved the dialog.
        const QPoint before = dlg.pos();
        drag(c.target, c.at, c.at + QPoint(25, 15));
        EXPECT_EQ(dlg.pos() - before, c.moved) << c.name;
    }
}

TEST(BoxDialog, PaintsTheBandAndStripAtTheConfiguredHeight)
{
    TempAppDir app;
    app.writeSkinXml("default", skinXml({{"#BoxDialogTitleBackBegin", "#ff0000"},
                                         {"#BoxDialogTitleBackEnd", "#ff0000"},
                                         {"#BoxDialogTitlePartBack", "#00ff00"},
                                         {"#BoxDialogTitleText", "#ffffff"}}));
    CSkinManager::loadSkin();
    // A height of 50 puts the band on rows 0 to 49. Row 49 is therefore its last one, rows 51 and
    // 52 lie in the strip and row 54 is plain form again.
    CMainIni::setValue(SettingsKeys::BoxDialogTitleHeight, 50);
    CAddGroupDlg dlg;
    dlg.setWindowTitle("Add Group");
    // Black below the strip makes the blend easy to work out: full green at 0.6 opacity gives 255
    // * 0.6 = 153, inside the limits of 120 and 200.
    dlg.setStyleSheet("QDialog{background:#000000;}");
    dlg.show();
    const QImage img = dlg.grab().toImage();
    EXPECT_EQ(img.pixelColor(5, 49), QColor(255, 0, 0)) << "band";
    const QColor strip = img.pixelColor(5, 51);
    EXPECT_GT(strip.green(), 120) << "strip";
    EXPECT_LT(strip.green(), 200) << "strip at 0.6 opacity";
    EXPECT_EQ(img.pixelColor(5, 52), strip);
    EXPECT_EQ(img.pixelColor(5, 54), QColor(0, 0, 0)) << "form below the strip";
    // Where the letters fall depends on the font, so the middle row of the band is searched for a
    // single pure white pixel.
    bool titleDrawn = false;
    for (int x = 0; x < img.width(); ++x)
        titleDrawn |= img.pixelColor(x, 25) == QColor(255, 255, 255);
    EXPECT_TRUE(titleDrawn);
}

TEST(BoxDialog, MaskCutsTheRoundedCorners)
{
    CAddGroupDlg dlg;
    dlg.show();
    const QRegion mask = dlg.mask();
    EXPECT_FALSE(mask.contains(QPoint(0, 0)));
    // The dialog is 300 by 200, so this is its last pixel, in the bottom right corner. The point
    // (10, 0) below shows that the top edge is whole again by x 10.
    EXPECT_FALSE(mask.contains(QPoint(299, 199)));
    EXPECT_TRUE(mask.contains(QPoint(150, 100)));
    EXPECT_TRUE(mask.contains(QPoint(10, 0)));
}

} // namespace

#include "FrameTest.moc"
