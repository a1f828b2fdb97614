// The windows where text was unreadable (light grey on the platform's light
// grey), drawn with the shipped skin as the start-up applies it: every text
// they show must stand out from its background.
#include "CColorControlWidget.h"
#include "CDesktopInfoTipWidget.h"
#include "CDrawerBox.h"
#include "CDrawerBoxItem.h"
#include "CPanelPainter.h"
#include "CPtzCtrlPanel.h"
#include "CSkinManager.h"
#include "CWizardDlg.h"
#include "ContrastProbe.h"

#include <QApplication>
#include <QFileDialog>
#include <QMenu>
#include <QPainter>
#include <QTest>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace {

// One window to judge: make returns a new widget without a parent, and the test that calls it owns
// the result.
struct WindowCase
{
    const char *name;
    std::function<QWidget *()> make;
};

// GoogleTest finds this overload through the type's namespace and prints the case by name instead
// of dumping the bytes of the struct.
void PrintTo(const WindowCase &c, std::ostream *os)
{
    *os << c.name;
}

// Puts the skin on the application around each test. The TEST_F cases below use it for the skin
// alone and must not call GetParam, which has no value there.
class ReadableText : public ::testing::TestWithParam<WindowCase>
{
protected:
    void SetUp() override
    {
        CSkinManager::loadSkin();
        CSkinManager::applyToApplication();
    }
    void TearDown() override
    {
        // Style sheet and palette belong to the whole application and would otherwise colour the
        // tests that run later in this process.
        qApp->setStyleSheet(QString());
        QApplication::setPalette(QPalette());
    }
};

// Grabs the shown window as a picture, lets the probe sample its texts and holds each sample
// against the ratio that this sample needs.
TEST_P(ReadableText, EveryTextStandsOutFromItsBackground)
{
    std::unique_ptr<QWidget> window(GetParam().make());
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // Handles what is still queued after the exposure, such as layout and repaint requests, before
    // the picture is taken.
    QApplication::processEvents();
    const QImage picture = window->grab().toImage();
    const QList<ContrastProbe::Sample> samples =
        ContrastProbe::sampleTexts(picture, window.get(), window->mapToGlobal(QPoint()));
    // Without samples the loop below would pass with nothing judged.
    ASSERT_FALSE(samples.isEmpty()) << "no text found to judge";
    for (const ContrastProbe::Sample &s : samples)
        EXPECT_GE(s.ratio, s.needed) << ContrastProbe::describe(s).toStdString();
}

const WindowCase kWindows[] = {
    {"wizard", [] { return new CWizardDlg(nullptr); }},
    {"alarm_tip_idle",
     [] {
         auto *tip = new CDesktopInfoTipWidget(nullptr);
         // The second argument is the number the tip shows; zero gives its idle look, and the next
         // entry covers a tip with alarms waiting.
         tip->onUpdateUnprocessedInfoNum(0, 0);
         return tip;
     }},
    {"alarm_tip_alarms",
     [] {
         auto *tip = new CDesktopInfoTipWidget(nullptr);
         tip->onUpdateUnprocessedInfoNum(0, 7);
         return tip;
     }},
    {"ptz_panel", [] { return new CPtzCtrlPanel(nullptr); }},
    {"colour_panel", [] { return new CColorControlWidget(nullptr); }},
    {"context_menu",
     [] {
         auto *menu = new QMenu;
         menu->addAction(QStringLiteral("Close All Video"));
         menu->addAction(QStringLiteral("Close Video"));
         menu->addSeparator();
         // A disabled entry puts greyed text into the picture as well.
         menu->addAction(QStringLiteral("Digital Zoom"))->setEnabled(false);
         return menu;
     }},
    {"skin_menu",
     [] {
         auto *menu = new QMenu;
         QAction *skin = menu->addAction(QStringLiteral("default"));
         skin->setCheckable(true);
         skin->setChecked(true);
         return menu;
     }},
    {"file_dialog",
     [] {
         auto *chooser = new QFileDialog(nullptr, QStringLiteral("Select Directory"));
         // A native dialog is drawn by the platform, out of reach of the application's style sheet
         // and of a widget grab.
         chooser->setOption(QFileDialog::DontUseNativeDialog);
         return chooser;
     }},
};

// The title band of the login dialogs (Torvin's and the schedule program's)
// is painted, not a widget's text.
TEST_F(ReadableText, TheLoginTitleStandsOutFromItsBand)
{
    QImage picture(480, 58, QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        // The block ends the painter before the picture is read.
        QPainter painter(&picture);
        CPanelPainter::paintLoginTitle(&painter, picture.width(), QStringLiteral("Selvane"));
    }
    // Samples the middle third of the width, x 160 to 319 of 480, where a centred title lies.
    const ContrastProbe::Sample s = ContrastProbe::sample(picture, QRect(160, 10, 160, 35), QStringLiteral("title"));
    EXPECT_GE(s.ratio, ContrastProbe::MinimumRatio) << ContrastProbe::describe(s).toStdString();
}

// The drawer's title items paint their own text.
TEST_F(ReadableText, DrawerTitlesStandOutFromTheirBand)
{
    CDrawerBox drawer;
    drawer.addItem(QStringLiteral("Decoder"), new QWidget);
    drawer.addItem(QStringLiteral("Cameras"), new QWidget);
    drawer.resize(190, 300);
    drawer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&drawer));
    const QImage picture = drawer.grab().toImage();
    // Both titles must be there, or the loop would judge fewer than it should.
    ASSERT_EQ(drawer.items().size(), 2);
    for (CDrawerBoxItem *item : drawer.items()) {
        // The picture starts at the drawer's top left corner, so the item's position is translated
        // into the drawer's coordinates.
        const QRect r(item->mapTo(&drawer, QPoint()), item->size());
        const ContrastProbe::Sample s = ContrastProbe::sample(picture, r, item->text());
        EXPECT_GE(s.ratio, ContrastProbe::MinimumRatio) << ContrastProbe::describe(s).toStdString();
    }
}

// The case name becomes the end of the test name; GoogleTest accepts only letters, digits and
// underscores there, and no duplicates.
INSTANTIATE_TEST_SUITE_P(Windows, ReadableText, ::testing::ValuesIn(kWindows),
                         [](const ::testing::TestParamInfo<WindowCase> &i) { return std::string(i.param.name); });

} // namespace
