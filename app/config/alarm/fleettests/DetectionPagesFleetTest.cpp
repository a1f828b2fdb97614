// The motion detection, camera masking and alarm input pages over the facade
// and the real library with a simulated DVR: the device's own record shown,
// an edit saved with every other byte as the device had it, and the record
// read back through the library. The motion region is drawn with the mouse
// over the camera's snapshot.
#include "CAlarmInputConfig.h"
#include "CAreaSelect.h"
#include "CConfigTarget.h"
#include "CDeviceConfigWidget.h"
#include "CDeviceTreeWidget.h"
#include "CMotionDetectArea.h"
#include "CVDBlindDetect.h"
#include "CVDMotionDetect.h"
#include "CVideoDetectConfig.h"
#include "FleetFacade.h"
#include "FleetRecords.h"
#include "Pardix.h"
#include "SimulatedGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QMouseEvent>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "RecordBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using fleetrecords::bufferOf;
using fleetrecords::changedOutside;

namespace {

constexpr char Address[] = "127.0.0.12";
// A command is 2000 plus the type number of the page's record: 47 for motion, 48 for masking and
// 50 for alarm input.
constexpr int Motion = 2000 + 47, Masking = 2000 + 48, AlarmIn = 2000 + 50;

// A drag over the grid from one cell to another: the cells of the rectangle
// between them toggle.
void drag(CMotionDetectArea *grid, QPoint from, QPoint to)
{
    // The move is built by hand so that it reports the left button as held while no button changes
    // state, as a move in the middle of a drag does.
    QTest::mousePress(grid, Qt::LeftButton, Qt::NoModifier, from);
    QMouseEvent move(QEvent::MouseMove, to, grid->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid, &move);
    QTest::mouseRelease(grid, Qt::LeftButton, Qt::NoModifier, to);
}

} // namespace

// Each of the three pages goes the same way: copy its buffer, edit, apply, wait for the device to
// hold a record, then compare the two outside the edited ranges. The pages are opened again
// afterwards to check that the read returns the saved bytes.
TEST(DetectionPagesFleet, MotionMaskingAndAlarmInputRoundTripThroughTheLibrary)
{
    const int id = fleetrecords::fleetId(Address);
    ASSERT_TRUE(devsim::Fleet::instance().update(id, [](devsim::Device &d) {
        d.alarmIn = 4;
        d.alarmOut = 2;
        QByteArray ability(204, '\0');
        ability[13] = ability[14] = 1; // motion and masking
        for (int channel : {-1, 0})
            d.configs.insert({PARDIX_CMD_SYSTEM_FUNCTION, channel}, ability);
        // Both the device's and the channel's records are removed, so a stored record found later
        // comes from a save and not from an earlier state of the fleet.
        for (int command : {Motion, Masking, AlarmIn})
            for (int channel : {-1, 0})
                d.configs.remove({command, channel});
    }));
    auto live = std::make_unique<SimulatedGrid>();
    ASSERT_TRUE(live->addDevice(Address, 34567, "Demo DVR", 10000));
    const int device = live->deviceId();
    fleetfacade::start();
    {
        CDeviceConfigWidget window;
        window.resize(1200, 800);
        window.show();
        emit window.deviceTree()->channelClicked(device, 0);
        // The container decides on its tabs when it is shown, so the motion ability has to be
        // known before the function is selected.
        ASSERT_TRUE(SimulatedGrid::waitFor([] { return CConfigTarget::current().ability(13); }, 8000));
        window.onFunctionSelected(23);
        auto *tabs = qobject_cast<CVideoDetectConfig *>(window.page(23));
        ASSERT_TRUE(tabs);
        ASSERT_TRUE(
            SimulatedGrid::waitFor([&] { return tabs->motionPage() && tabs->motionPage()->readSucceeded(); }, 8000));

        // Motion: the sensitivity and a region drawn over the snapshot.
        CVDMotionDetect *motion = tabs->motionPage();
        // The reference for the comparison has to be taken before the first edit.
        const QByteArray motionBefore = bufferOf(motion);
        auto *sensitivity = motion->findChild<QComboBox *>("comboBoxSensitivity");
        EXPECT_EQ(sensitivity->currentText(), "Middle") << "the device's own sensitivity";
        // Index 5 is the sixth level and is stored as 6.
        sensitivity->setCurrentIndex(5);
        ASSERT_TRUE(motion->regionButton()->isEnabled());
        motion->regionButton()->click();
        CAreaSelect *area = motion->areaDialog();
        // The click only asks for a picture; the dialog opens when the picture comes back, so the
        // test waits for it to become visible.
        ASSERT_TRUE(SimulatedGrid::waitFor([&] { return area->isVisible(); }, 8000)) << "the snapshot arrives";
        EXPECT_EQ(area->rows(), 18);
        EXPECT_EQ(area->columns(), 22);
        CMotionDetectArea *grid = area->grid();
        const QRect first = grid->cellRect(2, 3), last = grid->cellRect(4, 6);
        // The drag runs between cell centres, which keeps the rounding of cell borders out of the
        // result.
        drag(grid, first.center(), last.center());
        area->onbtnOK();
        tabs->onApply();
        ASSERT_TRUE(SimulatedGrid::waitFor([&] { return !fleetrecords::stored(Address, Motion, 0).isEmpty(); }, 8000));
        const QByteArray motionSaved = fleetrecords::stored(Address, Motion, 0);
        ASSERT_EQ(motionSaved.size(), CVDMotionDetect::Size);
        // The permitted changes are the sensitivity at 36, the 18 row masks of 4 bytes from 40,
        // and the linkage flag at 168 + 2344 = 2512, which a save sets without an edit.
        EXPECT_EQ(changedOutside(motionBefore, motionSaved, {{36, 4}, {40, 18 * 4}, {168 + 2344, 1}}), "");
        EXPECT_EQ(get32(motionSaved, 36), 6);
        // The drag toggled the cells of rows 2 to 4, columns 3 to 6.
        auto drawn = [&](int row) {
            // Columns 3 to 6 are bits 3 to 6: 8 + 16 + 32 + 64 = 0x78. The exclusive or is needed
            // because a drag toggles, so a cell the device had selected ends up cleared.
            return uint32_t(get32(motionBefore, 40 + 4 * row)) ^ (row >= 2 && row <= 4 ? 0x78u : 0u);
        };
        // All 18 rows are compared, so a change to a row outside the rectangle is caught as well.
        for (int row = 0; row < 18; ++row)
            EXPECT_EQ(uint32_t(get32(motionSaved, 40 + 4 * row)), drawn(row)) << "row " << row;

        // Masking: its sensitivity.
        tabs->tabs()->setCurrentIndex(1);
        // Masking is tab 1 because the ability record offers motion before it. Its page object
        // exists since the container was shown, but it has to finish its own read before it can be
        // edited.
        CVDBlindDetect *masking = tabs->maskingPage();
        ASSERT_TRUE(masking);
        ASSERT_TRUE(SimulatedGrid::waitFor([&] { return masking->readSucceeded() && masking->isEnabled(); }, 8000));
        const QByteArray maskingBefore = bufferOf(masking);
        masking->findChild<QComboBox *>("comboBoxSensitivity")->setCurrentIndex(0);
        tabs->onApply();
        ASSERT_TRUE(SimulatedGrid::waitFor([&] { return !fleetrecords::stored(Address, Masking, 0).isEmpty(); }, 8000));
        const QByteArray maskingSaved = fleetrecords::stored(Address, Masking, 0);
        // The masking block starts at 28, so the flag set by the save is at 28 + 2344 = 2372; the
        // sensitivity is at 24.
        EXPECT_EQ(changedOutside(maskingBefore, maskingSaved, {{24, 4}, {28 + 2344, 1}}), "");
        EXPECT_EQ(get32(maskingSaved, 24), 1);

        // Read back: both tabs show what was saved.
        window.onReturnMainPanel();
        window.onFunctionSelected(23);
        // The page object is the same one as before, so the test waits for it to be enabled again
        // as well as for a good read.
        ASSERT_TRUE(SimulatedGrid::waitFor([&] { return motion->readSucceeded() && motion->isEnabled(); }, 8000));
        EXPECT_EQ(bufferOf(motion), motionSaved);
        EXPECT_EQ(sensitivity->currentIndex(), 5);
        unsigned int masks[32] = {};
        // Row 3 lies within the dragged rectangle, so its mask shows that the edit, and not only
        // the device's first region, reached the editor.
        area->getRegion(masks);
        EXPECT_EQ(masks[3], drawn(3)) << "the editor holds the region read back";

        // Alarm input: the local input of channel 1 records channel 3.
        window.onReturnMainPanel();
        window.onFunctionSelected(27);
        auto *input = qobject_cast<CAlarmInputConfig *>(window.page(27));
        ASSERT_TRUE(input);
        ASSERT_TRUE(SimulatedGrid::waitFor([&] { return input->readSucceeded() && input->isEnabled(); }, 8000));
        const QByteArray inputBefore = bufferOf(input);
        auto *records = input->findChild<QComboBox *>("comboBoxRecordChannel");
        ASSERT_EQ(records->count(), 4);
        records->setCurrentIndex(2);
        input->findChild<QCheckBox *>("checkBoxEnableRecord")->setChecked(true);
        input->onApply();
        // The lookup ignores the channel and the flags the library adds to the command, so the
        // test does not depend on the exact key.
        ASSERT_TRUE(SimulatedGrid::waitFor([&] { return !fleetrecords::storedAny(Address, AlarmIn).isEmpty(); }, 8000));
        const QByteArray inputSaved = fleetrecords::storedAny(Address, AlarmIn);
        // The local entry has 8 bytes of its own ahead of its linkage block, and the offsets below
        // are counted from that block.
        const int block = int(CAlarmInputConfig::LocalEntry) + 8;
        EXPECT_EQ(changedOutside(inputBefore, inputSaved, {{block + 2, 1}, {block + 2340, 1}, {block + 2344, 1}}), "");
        EXPECT_EQ(inputSaved[block + 2], 1);
        EXPECT_EQ(inputSaved[block + 2340], 1);
        window.onReturnMainPanel();
        window.onFunctionSelected(27);
        ASSERT_TRUE(SimulatedGrid::waitFor([&] { return input->readSucceeded() && input->isEnabled(); }, 8000));
        EXPECT_EQ(records->itemText(2), "Channel3 Enable");
        // The whole buffer is compared, which also covers the bytes that no widget shows.
        EXPECT_EQ(bufferOf(input), inputSaved);
    }
}
