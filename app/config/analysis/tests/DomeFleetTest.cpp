// The dome tracking rule over the facade and the real library with the
// simulated dome camera: the video analysis record opened and saved without
// edits comes back byte for byte; opening the shelter areas shows the
// dome's snapshot taken after the turn to its keep-watch preset, and an area
// dragged there reaches the device's shelter record of the channel.
#include "CDeviceTreeWidget.h"
#include "CDomeCameraPresetPoint.h"
#include "CGlobalLogic.h"
#include "CRegionalCoverageWidget.h"
#include "CRegulationDomeCamera.h"
#include "CVideoAnalyseConfig.h"
#include "ConfigFleetHarness.h"
#include "RecordBytes.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace confharness;

namespace {

// Two end-to-end tests drive the analysis page of one simulated camera through its widgets and
// check the record with reads that go through the library. The first adds the device, opens the
// page and saves by itself, because it needs the whole record from before and after. The second
// describes its edit and the fields it may change in a FleetCase and leaves the run to the
// harness. Answers arrive asynchronously, so the steps wait on a condition, and work inside a
// dialog is queued before the click that opens it.
constexpr char Address[] = "127.0.0.13"; // "Demo IPC H.265", a dome with tracking
constexpr int Function = 24;

// Searches direct children only, so the OK of a dialog held inside w is not taken for w's own.
// Null when no text matches exactly.
QPushButton *button(QWidget *w, const char *text)
{
    for (QPushButton *b : w->findChildren<QPushButton *>(QString(), Qt::FindDirectChildrenOnly))
        if (b->text() == QLatin1String(text))
            return b;
    return nullptr;
}

class DomeFleet : public ConfigFleetHarness
{
};

TEST_F(DomeFleet, OpenedAndSavedWithoutEditsTheRecordComesBackUnchanged)
{
    const int device = addDevice(Address);
    ASSERT_GT(device, 0);
    const QByteArray before = readThroughLibrary(device, 0, CVideoAnalyseConfig::Type, CVideoAnalyseConfig::Size);
    ASSERT_EQ(before.size(), CVideoAnalyseConfig::Size);
    // The factory's cruise line: preset 1 for 10 minutes.
    EXPECT_EQ(uint8_t(before[int(CVideoAnalyseConfig::Dome + CRegulationDomeCamera::Cruises)]), 1);
    emit window().deviceTree()->channelClicked(device, 0);
    waitFor([this] { return window().outstandingReads() == 0; }, 10000);
    window().onFunctionSelected(Function);
    auto *page = qobject_cast<CVideoAnalyseConfig *>(window().page(Function));
    ASSERT_TRUE(page);
    // Pressing OK before the record has arrived would not test a save of what was read.
    ASSERT_TRUE(waitFor([&] { return page->isEnabled() && page->readSucceeded(); }, 10000));
    auto *list = page->findChild<QComboBox *>("comboBoxArithmetic");
    // findData gives -1 for a missing entry, so this checks that the dome rule is offered for this
    // device.
    EXPECT_GE(list->findData(CVideoAnalyseConfig::DomeKind), 0);
    bool saved = false;
    // Declared after saved, so it is destroyed first and the connection ends before the captured
    // flag goes.
    QObject receiver;
    QObject::connect(facade, &CGlobalLogic::deviceConfigSaved, &receiver,
                     [&](long d, int, int t, int) { saved |= d == device && t == CVideoAnalyseConfig::Type; });
    page->onOK();
    ASSERT_TRUE(waitFor([&] { return saved; }, 10000));
    const QByteArray after = readThroughLibrary(device, 0, CVideoAnalyseConfig::Type, CVideoAnalyseConfig::Size);
    EXPECT_EQ(after.toHex(), before.toHex());
}

TEST_F(DomeFleet, AShelterAreaDrawnAtTheKeepWatchPresetReachesTheDevice)
{
    FleetCase c;
    c.address = Address;
    c.functionId = Function;
    c.type = CVideoAnalyseConfig::Type;
    c.length = CVideoAnalyseConfig::Size;
    bool pictured = false;
    QRect area, pictureArea;
    c.edit = [&](CConfigPageBase *p) {
        auto *page = static_cast<CVideoAnalyseConfig *>(p);
        auto *list = page->findChild<QComboBox *>("comboBoxArithmetic");
        list->setCurrentIndex(list->findData(CVideoAnalyseConfig::DomeKind));
        CRegulationDomeCamera *dome = page->domeEditor();
        CDomeCameraPresetPoint *shelter = dome->shelterDialog();
        // Each timer is queued before the click that opens its dialog and fires once that dialog's
        // event loop runs. The inner OK closes the shelter areas, and only then does the outer one
        // confirm the rule.
        QTimer::singleShot(0, dome, [&, dome, shelter] {
            QTimer::singleShot(0, shelter, [&, shelter] {
                auto *picture = shelter->findChild<QLabel *>("labelPic");
                pictured = waitFor([&] { return !picture->pixmap().isNull(); }, 8000);
                // Must come before the add button, which is disabled while the box is unchecked
                // and would ignore the click.
                shelter->findChild<QCheckBox *>("checkBoxEnable")->setChecked(true);
                shelter->findChild<QToolButton *>("toolButtonAddReginMask")->click();
                CRegionalCoverageWidget *a = shelter->area(0);
                // A new area is about 60 x 80 pixels, so (30, 40) grabs its middle. The drag moves
                // it by (100, 50).
                const QPoint from(30, 40), to(130, 90);
                QMouseEvent hover(QEvent::MouseMove, QPointF(from), QPointF(a->mapToGlobal(from)), Qt::NoButton,
                                  Qt::NoButton, Qt::NoModifier);
                QApplication::sendEvent(a, &hover);
                QTest::mousePress(a, Qt::LeftButton, Qt::NoModifier, from);
                QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(a->mapToGlobal(to)), Qt::NoButton,
                                 Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(a, &move);
                QTest::mouseRelease(a, Qt::LeftButton);
                area = a->geometry();
                pictureArea = shelter->pictureRect();
                button(shelter, "OK")->click();
            });
            button(dome, "Regional Block")->click();
            button(dome, "OK")->click();
        });
        page->findChild<QToolButton *>("toolButtonRegulationSetting")->click();
    };
    c.editedFields = [](int) {
        // One channel's shelter record is 124 bytes: 4 for the switch, 6 x 4 for the states and 6
        // x 16 for the rectangles. Channel 0 sits at the start of Shelters.
        return Fields{{CVideoAnalyseConfig::Algorithm, 4}, {CVideoAnalyseConfig::Shelters, 124}};
    };
    EXPECT_TRUE(checkEditReachesTheDevice(c));
    EXPECT_TRUE(pictured);
    // Moved from the picture's corner by the drag.
    EXPECT_EQ(area.topLeft(), pictureArea.topLeft() + QPoint(100, 50));
}

} // namespace
