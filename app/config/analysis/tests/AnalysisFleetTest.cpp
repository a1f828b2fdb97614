// The video analysis page over the facade and the real library with a
// simulated recorder: the device's own record taken, opened and saved without
// edits it comes back byte for byte, and edits of the page and of the
// diagnosis rule reach the device and change nothing else.
#include "CDeviceTreeWidget.h"
#include "CGlobalLogic.h"
#include "CRegulationPaintMyLabel.h"
#include "CRegulationPainting.h"
#include "CRegulationdiagnosis.h"
#include "CVideoAnalyseConfig.h"
#include "ConfigFleetHarness.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace confharness;

namespace {

constexpr char Address[] = "127.0.0.12"; // "Demo DVR"

// Confirms a rule editor the test drives; whatever its OK led to, the
// editor is closed afterwards, so the test goes on (and fails on what is
// missing) instead of waiting in its modal loop.
void clickOkOrClose(QDialog *dialog)
{
    for (QPushButton *b : dialog->findChildren<QPushButton *>())
        if (b->text() == QLatin1String("OK"))
            b->click();
    if (dialog->isVisible())
        dialog->reject();
}

class AnalysisFleet : public ConfigFleetHarness
{
protected:
    FleetCase analysisCase()
    {
        FleetCase c;
        c.address = Address;
        c.functionId = 24;
        c.type = CVideoAnalyseConfig::Type;
        c.length = CVideoAnalyseConfig::Size;
        c.channel = 0;
        return c;
    }
};

TEST_F(AnalysisFleet, OpenedAndSavedWithoutEditsTheRecordComesBackUnchanged)
{
    const int device = addDevice(Address);
    ASSERT_GT(device, 0);
    const QByteArray before = readThroughLibrary(device, 0, CVideoAnalyseConfig::Type, CVideoAnalyseConfig::Size);
    ASSERT_EQ(before.size(), CVideoAnalyseConfig::Size);
    emit window().deviceTree()->channelClicked(device, 0);
    waitFor([this] { return window().outstandingReads() == 0; }, 10000);
    window().onFunctionSelected(24);
    auto *page = qobject_cast<CVideoAnalyseConfig *>(window().page(24));
    ASSERT_TRUE(page);
    ASSERT_TRUE(waitFor([&] { return page->isEnabled() && page->readSucceeded(); }, 10000));
    // The device's own offers: perimeter, objects and diagnosis on a camera
    // of its own.
    EXPECT_EQ(page->findChild<QComboBox *>("comboBoxArithmetic")->count(), 3);
    bool saved = false;
    QObject receiver;
    QObject::connect(facade, &CGlobalLogic::deviceConfigSaved, &receiver,
                     [&](long d, int, int t, int) { saved |= d == device && t == CVideoAnalyseConfig::Type; });
    page->onOK();
    ASSERT_TRUE(waitFor([&] { return saved; }, 10000));
    const QByteArray after = readThroughLibrary(device, 0, CVideoAnalyseConfig::Type, CVideoAnalyseConfig::Size);
    EXPECT_EQ(after.toHex(), before.toHex());
}

TEST_F(AnalysisFleet, TheDisplaySwitchReachesTheDevice)
{
    FleetCase c = analysisCase();
    c.edit = [](CConfigPageBase *page) { page->findChild<QCheckBox *>("checkBoxEnableShowTraces")->toggle(); };
    c.editedFields = [](int) { return Fields{{CVideoAnalyseConfig::Perimeter, 4}}; };
    EXPECT_TRUE(checkEditReachesTheDevice(c));
}

TEST_F(AnalysisFleet, TheDiagnosisRuleReachesTheDevice)
{
    FleetCase c = analysisCase();
    c.edit = [](CConfigPageBase *page) {
        auto *p = static_cast<CVideoAnalyseConfig *>(page);
        auto *list = p->findChild<QComboBox *>("comboBoxArithmetic");
        list->setCurrentIndex(list->findData(CVideoAnalyseConfig::DiagnosisKind));
        CRegulationdiagnosis *dialog = p->diagnosisDialog();
        QTimer::singleShot(0, dialog, [dialog] {
            dialog->findChild<QComboBox *>("comboBoxSensitivity")->setCurrentIndex(2);
            dialog->findChild<QCheckBox *>("checkBoxScene")->setChecked(false);
            clickOkOrClose(dialog);
        });
        p->findChild<QToolButton *>("toolButtonRegulationSetting")->click();
    };
    c.editedFields = [](int) {
        return Fields{{CVideoAnalyseConfig::Algorithm, 4},
                      {CVideoAnalyseConfig::DiagnosisSensitivity, 4},
                      {CVideoAnalyseConfig::DiagnosisScene, 4}};
    };
    EXPECT_TRUE(checkEditReachesTheDevice(c));
}

// The editor opens on the device's snapshot of the channel; a tripwire end
// dragged with the mouse reaches the device as the record's line.
TEST_F(AnalysisFleet, ADrawnTripwireReachesTheDevice)
{
    FleetCase c = analysisCase();
    bool pictured = false;
    QPointF end;
    c.edit = [&](CConfigPageBase *page) {
        auto *p = static_cast<CVideoAnalyseConfig *>(page);
        CRegulationPainting *editor = p->perimeterEditor();
        QObject::connect(p, &CVideoAnalyseConfig::updateRulePEACapturepic, editor,
                         [&](const QString &path) { pictured = !path.isEmpty(); });
        QTimer::singleShot(0, editor, [&, editor] {
            // A snapshot that does not come fails the test (pictured) rather
            // than leaving the editor open.
            if (!waitFor([&] { return pictured; }, 15000)) {
                editor->reject();
                return;
            }
            CRegulationPaintMyLabel *label = editor->drawing();
            // The device's empty line becomes the default one through the
            // middle; its start is dragged to the left.
            const QPoint from = label->vertex(0).toPoint();
            QTest::mousePress(label, Qt::LeftButton, Qt::NoModifier, from);
            QTest::mouseMove(label, QPoint(300, 300));
            QTest::mouseMove(label, QPoint(200, 350));
            QTest::mouseRelease(label, Qt::LeftButton, Qt::NoModifier, QPoint(200, 350));
            end = label->vertex(0);
            clickOkOrClose(editor);
        });
        p->findChild<QToolButton *>("toolButtonRegulationSetting")->click();
    };
    c.editedFields = [](int) {
        return Fields{{CVideoAnalyseConfig::Perimeter + 12, 4},
                      {CVideoAnalyseConfig::Perimeter + 84, 4},
                      {CVideoAnalyseConfig::Perimeter + 88, 180}};
    };
    EXPECT_TRUE(checkEditReachesTheDevice(c));
    EXPECT_TRUE(pictured);
    EXPECT_EQ(end, QPointF(200, 350));
}

} // namespace
