// The frameless dialogs of the configuration window on a real X server with
// a window manager: dragging by bare spots, the corner mask, the title band
// as the screen shows it, and the fixed-colour variant.
#include "CDeviceUserDialog.h"
#include "CFramelessPageFrame.h"
#include "CMainIni.h"
#include "CSkinManager.h"
#include "SettingsKeys.h"
#include "WidgetTestSupport.h"
#include "XWindowState.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Runs the event loop instead of sleeping, so that paints and the X server's move events are
// handled while the test waits. processEvents returns early once nothing is pending, hence the
// loop up to the deadline.
void pump(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Blocks until xdotool ends. execute gives a negative value when the program cannot start or
// crashes, so that reads as false too.
bool xdo(const QStringList &args)
{
    return QProcess::execute(QStringLiteral("xdotool"), args) == 0;
}

// A press at a screen point, a drag by offset and the release, with the
// real pointer, so the window manager sees what a user does.
void dragOnScreen(const QPoint &from, const QPoint &offset)
{
    xdo({"mousemove", QString::number(from.x()), QString::number(from.y())});
    pump(150);
    xdo({"mousedown", "1"});
    // The press has to reach the dialog before the pointer moves, or there is no drag to follow.
    pump(250);
    // Moves in four parts, as a hand would: an offset of (60, 40) passes (15, 10), (30, 20) and
    // (45, 30) before it ends at the full distance.
    for (int step = 1; step <= 4; ++step) {
        const QPoint p = from + offset * step / 4;
        xdo({"mousemove", QString::number(p.x()), QString::number(p.y())});
        pump(80);
    }
    xdo({"mouseup", "1"});
    pump(300);
}

// Asks the X server where the window is, and takes Qt's own geometry when that gives a null point.
// A window really at (0, 0) goes the same way.
QPoint screenOrigin(QWidget &w)
{
    const QPoint x = XWindowState::origin(w.winId());
    return x.isNull() ? w.geometry().topLeft() : x;
}

// Grabs from the root window (id 0), so the image also holds what shows through masked corners.
// Its pixel coordinates are the dialog's own.
QImage onScreen(QWidget &w)
{
    const QPoint o = screenOrigin(w);
    return QGuiApplication::primaryScreen()->grabWindow(0, o.x(), o.y(), w.width(), w.height()).toImage();
}

class UserDialog : public CDeviceUserDialog
{
    Q_OBJECT
public:
    UserDialog()
    {
        auto *layout = new QVBoxLayout(this);
        // The margins leave bare dialog around the children: 70 rows at the top for the title band
        // and 30 pixels on the other sides to drag by.
        layout->setContentsMargins(30, 70, 30, 30);
        label = new QLabel(QStringLiteral("User Name"), this);
        edit = new QLineEdit(this);
        auto *ok = new QPushButton(QStringLiteral("OK"), this);
        cancel = new QPushButton(QStringLiteral("Cancel"), this);
        layout->addWidget(label);
        layout->addWidget(edit);
        layout->addStretch();
        layout->addWidget(ok);
        layout->addWidget(cancel);
        setUpButtons(ok, cancel);
        resize(360, 300);
        // Comes after resize because the centred position depends on the size.
        centreOnDesktop();
        setWindowTitle(QStringLiteral("Add User"));
        setStyleSheet(QStringLiteral("QDialog{background:#ffffff;}"));
    }
    QLabel *label;
    QLineEdit *edit;
    QPushButton *cancel;
};

class FramelessFamily : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running, but TearDown still runs.
        if (!XWindowState::windowManagerRunning())
            GTEST_SKIP() << "needs an X server with a window manager (scripts/with-openbox.sh)";
    }
    void TearDown() override
    {
        // Tests below change these settings, so each one ends by putting 35 and 10 back, even
        // after a failed assertion.
        CMainIni::setValue(SettingsKeys::BoxDialogTitleHeight, 35);
        CMainIni::setValue(SettingsKeys::BoxDialogTitleArcR, 10);
    }
    static void showAndSettle(QWidget &w)
    {
        w.show();
        pump(400);
    }
};

TEST_F(FramelessFamily, ABareSpotDragsTheDialogALabelOrEditDoesNot)
{
    UserDialog dlg;
    showAndSettle(dlg);
    struct Case
    {
        const char *name;
        QWidget *target;
        QPoint at; // in the target
        bool moves;
    };
    const Case cases[] = {
        {"title band", &dlg, QPoint(100, 15), true},
        {"empty margin", &dlg, QPoint(10, 200), true},
        {"label", dlg.label, QPoint(10, 5), false},
        {"edit", dlg.edit, QPoint(10, 5), false},
    };
    for (const Case &c : cases) {
        // Read again for each case, since the earlier cases have already moved the dialog.
        const QPoint before = screenOrigin(dlg);
        dragOnScreen(c.target->mapToGlobal(c.at), QPoint(60, 40));
        const QPoint moved = screenOrigin(dlg) - before;
        if (c.moves) {
            // A full drag measures 60 + 40 = 100, so up to 40 pixels may be lost at its start. The
            // cases that must stay put allow no movement at all.
            EXPECT_GE(moved.manhattanLength(), 60) << c.name << " moved by " << moved.x() << "," << moved.y();
        } else {
            EXPECT_EQ(moved, QPoint(0, 0)) << c.name;
        }
    }
}

TEST_F(FramelessFamily, ShowingLeavesTheDialogCentredOnTheDesktop)
{
    QWidget parent;
    // The parent sits in the screen's corner, so a dialog that QDialog placed over its parent on
    // show would end up far from the desktop's centre.
    parent.setGeometry(0, 0, 300, 200);
    parent.show();
    pump(200);
    UserDialog dlg;
    // The flags are passed along because setParent with the parent alone would turn the dialog
    // into an embedded child widget.
    dlg.setParent(&parent, dlg.windowFlags());
    dlg.centreOnDesktop();
    const QSize desktop = QGuiApplication::primaryScreen()->geometry().size();
    // On a 1920 by 1080 screen a 360 by 300 dialog belongs at (780, 390).
    const QPoint centred((desktop.width() - dlg.width()) / 2, (desktop.height() - dlg.height()) / 2);
    showAndSettle(dlg);
    // Checks both Qt's idea of the position and the X server's, as the window manager could have
    // moved the window.
    EXPECT_EQ(dlg.pos(), centred);
    EXPECT_EQ(screenOrigin(dlg), centred);
}

TEST_F(FramelessFamily, TheMaskFollowsTheCornerRadiusSetting)
{
    struct Case
    {
        int radius;
        bool cornerShown;
    };
    for (const Case &c : {Case{0, true}, Case{10, false}}) {
        // Written before the dialog is built, so that a new dialog meets each radius.
        CMainIni::setValue(SettingsKeys::BoxDialogTitleArcR, c.radius);
        UserDialog dlg;
        showAndSettle(dlg);
        const QRegion mask = dlg.mask();
        EXPECT_EQ(mask.contains(QPoint(0, 0)), c.cornerShown) << c.radius;
        EXPECT_EQ(mask.contains(QPoint(dlg.width() - 1, dlg.height() - 1)), c.cornerShown) << c.radius;
        // At radius 10 this is where the arc meets the top edge, so it belongs to the mask at both
        // radii.
        EXPECT_TRUE(mask.contains(QPoint(10, 0))) << c.radius;
        EXPECT_TRUE(mask.contains(QPoint(dlg.width() / 2, dlg.height() / 2))) << c.radius;
        if (c.radius == 10) {
            // The arc's centre is (10, 10). (2, 2) lies about 11.3 from it, outside the radius,
            // and (4, 4) about 8.5, inside.
            EXPECT_FALSE(mask.contains(QPoint(2, 2)));
            EXPECT_TRUE(mask.contains(QPoint(4, 4))) << "inside the quarter circle";
        }
        // What the screen shows at the bottom-left corner: the dialog's
        // white, or what lies behind it.
        const QImage screen = onScreen(dlg);
        // A bottom corner is probed because the title band covers the top ones. For radius 10 the
        // backdrop must not be white itself.
        const bool white = screen.pixelColor(0, dlg.height() - 1) == QColor(Qt::white);
        EXPECT_EQ(white, c.cornerShown) << c.radius;
    }
}

TEST_F(FramelessFamily, TheBandFollowsItsHeightAndASkinWithoutTitleColourPaintsDarkBlue)
{
    // Without its own colour the title takes the role loaded before it; a
    // dialog background the skin gives as an invalid colour leaves none, and
    // the skin's fallback, dark blue, paints the text.
    TempAppDir app;
    app.writeSkinXml("default", skinXml({{"#BoxDialogTitleBackBegin", "#ff0000"},
                                         {"#BoxDialogTitleBackEnd", "#ff0000"},
                                         {"#BoxDialogTitlePartBack", "#00ff00"},
                                         {"#BoxDialogBack", "rgb(300,0,0)"}}));
    CSkinManager::loadSkin();
    // Stops the test here if the fallback is not in force, since the pixel counts below rest on
    // it.
    ASSERT_EQ(CSkinManager::getColor(31), QColor(Qt::darkBlue));
    CMainIni::setValue(SettingsKeys::BoxDialogTitleHeight, 50);
    UserDialog dlg;
    showAndSettle(dlg);
    const QImage screen = onScreen(dlg);
    EXPECT_EQ(screen.pixelColor(20, 49), QColor(255, 0, 0)) << "band down to y 49";
    const QColor strip = screen.pixelColor(20, 51);
    EXPECT_GT(strip.green(), 120) << "separator strip at 50 to 52";
    EXPECT_EQ(screen.pixelColor(20, 52), strip);
    EXPECT_EQ(screen.pixelColor(20, 54), QColor(Qt::white)) << "the form below";
    // The text's pixels on the red band: dark blue, blended at its edges.
    int darkBlue = 0;
    int other = 0;
    // The inset keeps the clipped corners and the separator strip out of the count.
    for (int x = 12; x < screen.width() - 12; ++x)
        for (int y = 5; y < 45; ++y) {
            const QColor p = screen.pixelColor(x, y);
            if (p == QColor(255, 0, 0))
                continue;
            // Qt's dark blue is (0, 0, 128). A pixel four fifths covered by text is near (51, 0,
            // 102) and counts as dark blue; one half covered, near (128, 0, 64), counts as
            // neither.
            if (p.green() > 20)
                ++other; // not a blend of the red band and dark blue
            else if (p.blue() > 100 && p.blue() <= 128 && p.red() < 60)
                ++darkBlue;
        }
    EXPECT_GT(darkBlue, 10) << "the title text in dark blue";
    EXPECT_EQ(other, 0) << "the text in no other colour";
    CSkinManager::loadSkin();
}

class ChannelNameDialog : public CBoxDialog
{
    Q_OBJECT
public:
    ChannelNameDialog() : CBoxDialog(nullptr, TitleLook::FixedColours)
    {
        setWindowTitle(QStringLiteral("Channel Name"));
        setStyleSheet(QStringLiteral("QDialog{background:#ffffff;}"));
        resize(300, 160);
    }
};

TEST_F(FramelessFamily, TheFixedColourVariantIgnoresSkinAndSettings)
{
    TempAppDir app;
    // Skin and settings are all set against the fixed look: red band, white text, height 50,
    // radius 0. If one of them got through, a check below would fail.
    app.writeSkinXml("default", skinXml({{"#BoxDialogTitleBackBegin", "#ff0000"},
                                         {"#BoxDialogTitleBackEnd", "#ff0000"},
                                         {"#BoxDialogTitleText", "#ffffff"}}));
    CSkinManager::loadSkin();
    CMainIni::setValue(SettingsKeys::BoxDialogTitleHeight, 50);
    CMainIni::setValue(SettingsKeys::BoxDialogTitleArcR, 0);
    ChannelNameDialog dlg;
    showAndSettle(dlg);
    const QImage screen = onScreen(dlg);
    const QColor top = screen.pixelColor(20, 2);
    EXPECT_NEAR(top.red(), 230, 6);
    // Equal red, green and blue mean a pure grey, with no tint from the skin.
    EXPECT_EQ(top.red(), top.green());
    EXPECT_EQ(top.green(), top.blue());
    EXPECT_LT(screen.pixelColor(20, 34).red(), top.red()) << "the gradient darkens downwards";
    // Row 40 would lie inside a band 50 high.
    EXPECT_EQ(screen.pixelColor(20, 40), QColor(Qt::white)) << "band 35 high whatever the setting";
    int black = 0;
    for (int x = 0; x < screen.width(); ++x)
        for (int y = 5; y < 30; ++y)
            black += screen.pixelColor(x, y) == QColor(Qt::black);
    EXPECT_GT(black, 10) << "black title text";
    // With radius 15 the point is about 17 from the arc's centre and cut off. With radius 10 it
    // would be about 9.9 away and kept, so this rules out both 0 and 10.
    EXPECT_FALSE(dlg.mask().contains(QPoint(3, 3))) << "radius 15 whatever the setting";
    CSkinManager::loadSkin();
}

TEST_F(FramelessFamily, APageWindowGetsTheBandTheMaskAndTheDrag)
{
    QWidget page(nullptr, Qt::Window | Qt::FramelessWindowHint);
    page.setWindowTitle(QStringLiteral("Security Question"));
    auto *layout = new QVBoxLayout(&page);
    layout->setContentsMargins(30, 70, 30, 30);
    auto *edit = new QLineEdit(&page);
    layout->addWidget(edit);
    page.resize(320, 220);
    // The page is a plain QWidget, so band, mask and drag have to come from this object and not
    // from a dialog base class.
    new CFramelessPageFrame(&page);
    showAndSettle(page);
    EXPECT_FALSE(page.mask().contains(QPoint(1, 1)));
    EXPECT_TRUE(page.mask().contains(QPoint(160, 110)));
    const QPoint before = screenOrigin(page);
    // x 10 lies in the 30 pixel left margin, beside the edit and not on it.
    dragOnScreen(page.mapToGlobal(QPoint(10, 180)), QPoint(50, 30));
    EXPECT_GE((screenOrigin(page) - before).manhattanLength(), 50);
    // Taken after the first drag, so the edit's case is measured from where the page now stands.
    const QPoint still = screenOrigin(page);
    dragOnScreen(edit->mapToGlobal(QPoint(5, 5)), QPoint(50, 30));
    EXPECT_EQ(screenOrigin(page), still);
}

} // namespace

#include "FramelessFamilyTest.moc"
