// The decoder scheme tool bar and the tour scheme dialog.
#include "CDecoderFuncBar.h"
#include "CTourSchemeDlg.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

TEST(DecoderFuncBar, ButtonsStayInPlaceAndTheShapeDoesNotGrow)
{
    CDecoderFuncBar bar;
    bar.show();
    // The window must be exposed first, so that the size has settled before it is read.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    EXPECT_EQ(bar.size(), QSize(300, 52));
    EXPECT_EQ(bar.minimumSizeHint(), QSize(300, 52));
    // Renders the bar's background without its children, as DrawChildren is not among the flags.
    // The buttons therefore cannot influence the comparison. The image takes the bar's current
    // size but is cut to 300 x 52, because two images of different sizes would compare unequal
    // whatever they show.
    auto shape = [&bar] {
        QImage image(bar.size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        bar.render(&image, QPoint(), QRegion(0, 0, 300, 52), QWidget::DrawWindowBackground);
        return image.copy(0, 0, 300, 52);
    };
    const QImage before = shape();
    // Twice the width and nearly twice the height, so a button or outline that followed the size
    // would visibly move.
    bar.resize(600, 100);
    for (QToolButton *b : {bar.saveButton(), bar.saveAsButton(), bar.addTourPlanButton()}) {
        EXPECT_EQ(b->size(), QSize(42, 42));
        EXPECT_EQ(b->objectName(), QStringLiteral("NormalFunctionToolButton"));
    }
    // The buttons stand 79 apart: 50, 129 and 208, each 42 wide.
    EXPECT_EQ(bar.saveButton()->pos(), QPoint(50, 0));
    EXPECT_EQ(bar.saveAsButton()->pos(), QPoint(129, 0));
    EXPECT_EQ(bar.addTourPlanButton()->pos(), QPoint(208, 0));
    EXPECT_EQ(shape(), before) << "the painted shape does not follow the size";
    // The outline is red, the inside the dark gradient.
    const QImage picture = shape();
    // In the 52 high bar, row 50 falls on the lower outline and row 40 inside the shape.
    EXPECT_EQ(picture.pixelColor(150, 50).red(), 255);
    EXPECT_LT(picture.pixelColor(150, 40).red(), 60);
}

TEST(DecoderFuncBar, EachButtonEmitsItsOwnSignalOnce)
{
    CDecoderFuncBar bar;
    QSignalSpy save(&bar, &CDecoderFuncBar::savePreProgram);
    QSignalSpy saveAs(&bar, &CDecoderFuncBar::saveAsPreProgram);
    QSignalSpy tour(&bar, &CDecoderFuncBar::addTourPlan);
    // The expected counts are running totals, because the spies are not cleared between clicks.
    // After the second click save is still 1 and saveAs has become 1, so a button that also
    // emitted a neighbour's signal would push a total too high.
    const struct
    {
        QToolButton *button;
        int save, saveAs, tour;
    } cases[] = {{bar.saveButton(), 1, 0, 0}, {bar.saveAsButton(), 1, 1, 0}, {bar.addTourPlanButton(), 1, 1, 1}};
    for (const auto &c : cases) {
        c.button->click();
        EXPECT_EQ(save.count(), c.save);
        EXPECT_EQ(saveAs.count(), c.saveAs);
        EXPECT_EQ(tour.count(), c.tour);
    }
}

// Type and object name must both match, otherwise findChild returns null. The callers use the
// result at once, so the names here have to follow the dialog's form.
template <typename T> T *child(QWidget &w, const char *name)
{
    return w.findChild<T *>(QLatin1String(name));
}

TEST(TourSchemeDlg, OkAcceptsEvenEmptyCancelAndEscapeReject)
{
    const struct
    {
        const char *name;
        std::function<void(CTourSchemeDlg &)> act;
        int result;
    } cases[] = {
        {"OK with an empty name", [](CTourSchemeDlg &d) { child<QPushButton>(d, "btnOK")->click(); },
         QDialog::Accepted},
        {"Cancel", [](CTourSchemeDlg &d) { child<QPushButton>(d, "btnCancel")->click(); }, QDialog::Rejected},
        {"Escape", [](CTourSchemeDlg &d) { QTest::keyClick(&d, Qt::Key_Escape); }, QDialog::Rejected},
    };
    for (const auto &c : cases) {
        // Each case gets its own dialog, so no result carries over from the one before.
        CTourSchemeDlg dialog;
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        c.act(dialog);
        // A new QDialog already has the result 0, which is Rejected. For Cancel and Escape it is
        // therefore the visibility check below that proves the dialog was closed.
        EXPECT_EQ(dialog.result(), c.result) << c.name;
        EXPECT_FALSE(dialog.isVisible()) << c.name;
    }
}

TEST(TourSchemeDlg, TakesALongNameAndSeveralLinesOfDescription)
{
    CTourSchemeDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("CTourSchemeDlg"));
    EXPECT_EQ(dialog.size(), QSize(362, 283));
    EXPECT_EQ(child<QLabel>(dialog, "lbPlanName")->text(), QStringLiteral("Plan name:"));
    // Typed key by key, so a length limit on the field below 500 would cut the name and fail the
    // comparison.
    const QString name(500, QLatin1Char('n'));
    QTest::keyClicks(child<QLineEdit>(dialog, "lePlanName"), name);
    // The line breaks must come back unchanged from description().
    child<QTextEdit>(dialog, "teDescription")->setPlainText(QStringLiteral("first line\nsecond line\nthird"));
    EXPECT_EQ(dialog.planName(), name);
    EXPECT_EQ(dialog.description(), QStringLiteral("first line\nsecond line\nthird"));
}

} // namespace
