// The blur detection tab, the face motion page and the exception page over
// the facade and the real library with a simulated DVR: the device's own
// record shown, an edit saved with every other byte as the device had it,
// and the record read back through the library.
#include "../../alarm/fleettests/FleetRecords.h"
#include "CBlurCheckAlarmConfig.h"
#include "CConfigTarget.h"
#include "CDeviceConfigWidget.h"
#include "CDeviceTreeWidget.h"
#include "CExceptionHandling.h"
#include "CFaceMotionDetectConfig.h"
#include "CIntelligentAlarmConfig.h"
#include "FleetFacade.h"
#include "Pardix.h"
#include "SimulatedGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>

#include "RecordBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using fleetrecords::bufferOf;
using fleetrecords::changedOutside;
using fleetrecords::storedAny;

namespace {

constexpr char Address[] = "127.0.0.12";
// storedAny is asked with the configuration type plus 2000: type 46 becomes 2046, 73 becomes 2073
// and 344 becomes 2344.
constexpr int Exceptions = 2000 + 46, Blur = 2000 + 73, FaceMotion = 2000 + 344;

// Leaves the page and opens it again, then waits until it reports a good read and is enabled, so
// that a comparison made afterwards looks at what came back through the library. False when the
// wait runs out.
bool shownAgain(CDeviceConfigWidget &window, int functionId, const CConfigPageBase *page)
{
    window.onReturnMainPanel();
    window.onFunctionSelected(functionId);
    return SimulatedGrid::waitFor([&] { return page->readSucceeded() && page->isEnabled(); }, 8000);
}

} // namespace

TEST(EventPagesFleet, BlurFaceMotionAndExceptionsRoundTripThroughTheLibrary)
{
    ASSERT_TRUE(devsim::Fleet::instance().update(fleetrecords::fleetId(Address), [](devsim::Device &d) {
        d.alarmOut = 2;
        // Byte 31 alone is set, so of the container's three pages just the blur tab can appear;
        // the tab count of 1 below depends on it.
        QByteArray ability(204, '\0');
        ability[31] = 1; // blur detection
        // Entered under channel -1 as well as channel 0, so a lookup with either key finds the
        // same record.
        for (int channel : {-1, 0})
            d.configs.insert({PARDIX_CMD_SYSTEM_FUNCTION, channel}, ability);
    }));
    auto live = std::make_unique<SimulatedGrid>();
    ASSERT_TRUE(live->addDevice(Address, 34567, "Demo DVR", 10000));
    const int device = live->deviceId();
    fleetfacade::start();
    {
        // The inner scope destroys the window before the simulated grid it talks to, which is
        // declared outside.
        CDeviceConfigWidget window;
        window.resize(1200, 800);
        window.show();
        emit window.deviceTree()->channelClicked(device, 0);
        // The container picks its tabs while it is being shown, so function 29 must wait until the
        // ability has arrived; selected earlier, it would come up without the blur tab.
        ASSERT_TRUE(SimulatedGrid::waitFor([] { return CConfigTarget::current().ability(31); }, 8000));

        // Blur: level and check frequency, and channel 2 snapshots.
        window.onFunctionSelected(29);
        auto *container = qobject_cast<CIntelligentAlarmConfig *>(window.page(29));
        ASSERT_TRUE(container);
        ASSERT_EQ(container->tabs()->count(), 1);
        CBlurCheckAlarmConfig *blur = container->blurPage();
        ASSERT_TRUE(SimulatedGrid::waitFor([&] { return blur->readSucceeded() && blur->isEnabled(); }, 8000));
        // Taken after the read and before the first edit, as the baseline for the byte comparison.
        const QByteArray blurBefore = bufferOf(blur);
        EXPECT_EQ(blur->findChild<QLineEdit *>("lineEditLevel")->text(), "3") << "the device's own level";
        EXPECT_EQ(blur->findChild<QLineEdit *>("lineEditAlarmOutDelay")->text(), "10");
        blur->findChild<QLineEdit *>("lineEditLevel")->setText("5");
        blur->findChild<QLineEdit *>("lineEditCheckFrequency")->setText("12");
        auto *snapshots = blur->findChild<QComboBox *>("comboBoxSnapshotChannel");
        ASSERT_EQ(snapshots->count(), 4);
        // Index 1 is channel 2. The check box below acts on the channel chosen here, so the choice
        // has to come first.
        snapshots->setCurrentIndex(1);
        blur->findChild<QCheckBox *>("checkBoxEnableSnapshot")->setChecked(true);
        container->onOk();
        // The wait relies on nothing being stored for this type before the save: the first
        // non-empty answer is the saved record.
        ASSERT_TRUE(SimulatedGrid::waitFor([&] { return !storedAny(Address, Blur).isEmpty(); }, 8000));
        const QByteArray blurSaved = storedAny(Address, Blur);
        ASSERT_EQ(blurSaved.size(), CBlurCheckAlarmConfig::Size);
        // Each pair is an offset and a length that may differ. Level and frequency are the two
        // ints at 24 and 28; the block starts at 32, so channel 2's snapshot flag is 32 + 260 + 1
        // = 293 and the snapshot switch 32 + 2342 = 2374. A pair only permits a change, which is
        // why the values are checked one by one below.
        EXPECT_EQ(changedOutside(blurBefore, blurSaved, {{24, 8}, {32 + 260 + 1, 1}, {32 + 2342, 1}, {32 + 2344, 1}}),
                  "");
        EXPECT_EQ(get32(blurSaved, 24), 5);
        EXPECT_EQ(get32(blurSaved, 28), 12);
        EXPECT_EQ(blurSaved[32 + 260 + 1], 1);
        EXPECT_EQ(blurSaved[32 + 2342], 1);
        ASSERT_TRUE(shownAgain(window, 29, blur));
        EXPECT_EQ(bufferOf(blur), blurSaved);
        EXPECT_EQ(snapshots->itemText(1), "Channel2 Enable");

        // Face motion: the buzzer and a preset for channel 1.
        window.onFunctionSelected(25);
        auto *face = qobject_cast<CFaceMotionDetectConfig *>(window.page(25));
        ASSERT_TRUE(face);
        ASSERT_TRUE(SimulatedGrid::waitFor([&] { return face->readSucceeded() && face->isEnabled(); }, 8000));
        const QByteArray faceBefore = bufferOf(face);
        face->findChild<QComboBox *>("comboBoxBuzzer")->setCurrentIndex(1);
        // Index 1 is Preset, stored as the action 1 at offset 692; the parameter is the int behind
        // it, at 696.
        face->findChild<QComboBox *>("comboBoxPTZActionOpr")->setCurrentIndex(1);
        auto *param = face->findChild<QLineEdit *>("lineEditPTZActivitionParam");
        param->setText("9");
        // setText emits textChanged but not textEdited, which Qt keeps for typing, so the signal
        // is sent by hand.
        emit param->textEdited(param->text());
        face->onApply();
        ASSERT_TRUE(SimulatedGrid::waitFor([&] { return !storedAny(Address, FaceMotion).isEmpty(); }, 8000));
        const QByteArray faceSaved = storedAny(Address, FaceMotion);
        // With the block at 40 here, 40 + 2344 = 2384 and the buzzer byte is 40 + 2348 = 2388.
        EXPECT_EQ(changedOutside(faceBefore, faceSaved, {{692, 8}, {2384, 1}, {2388, 1}}), "");
        EXPECT_EQ(get32(faceSaved, 692), 1);
        EXPECT_EQ(get32(faceSaved, 696), 9);
        EXPECT_EQ(faceSaved[2388], 1);
        ASSERT_TRUE(shownAgain(window, 25, face));
        EXPECT_EQ(bufferOf(face), faceSaved);
        EXPECT_EQ(face->findChild<QComboBox *>("comboBoxPTZActivitionChannel")->itemText(0), "Channel1-Preset-9");

        // Exceptions: the low-space limit, and the buzzer of a storage
        // failure edited before the kind is left.
        window.onFunctionSelected(22);
        auto *exceptions = qobject_cast<CExceptionHandling *>(window.page(22));
        ASSERT_TRUE(exceptions);
        ASSERT_TRUE(
            SimulatedGrid::waitFor([&] { return exceptions->readSucceeded() && exceptions->isEnabled(); }, 8000));
        const QByteArray exceptionsBefore = bufferOf(exceptions);
        auto *events = exceptions->findChild<QComboBox *>("comboBoxExceptionHandlingEvent");
        ASSERT_EQ(events->count(), 5);
        // All five kinds are listed, so the list index equals the kind: 2 is the storage failure,
        // 1 the low space.
        events->setCurrentIndex(2);
        ASSERT_EQ(exceptions->shownKind(), 2);
        exceptions->findChild<QCheckBox *>("checkBoxEnable")->setChecked(true);
        exceptions->findChild<QCheckBox *>("checkBoxBusser")->setChecked(true);
        // Leaving kind 2 puts its two boxes into the record, so the single Apply further down has
        // to deliver the edits of both kinds.
        events->setCurrentIndex(1);
        EXPECT_EQ(exceptions->findChild<QLineEdit *>("lineEditLowerLimit")->text(), "10");
        exceptions->findChild<QCheckBox *>("checkBoxEnable")->setChecked(true);
        exceptions->findChild<QLineEdit *>("lineEditLowerLimit")->setText("25");
        exceptions->onApply();
        ASSERT_TRUE(SimulatedGrid::waitFor([&] { return !storedAny(Address, Exceptions).isEmpty(); }, 8000));
        const QByteArray exceptionsSaved = storedAny(Address, Exceptions);
        ASSERT_EQ(exceptionsSaved.size(), CExceptionHandling::Size);
        // 2576 and 5148 are the enable bytes of the two kinds, 4928 is the storage failure's
        // buzzer (2576 + 2352), and the four bytes at 5152 hold the limit.
        EXPECT_EQ(changedOutside(exceptionsBefore, exceptionsSaved, {{2576, 1}, {4928, 1}, {5148, 1}, {5152, 4}}), "");
        EXPECT_EQ(exceptionsSaved[2576], 1);
        EXPECT_EQ(exceptionsSaved[4928], 1);
        EXPECT_EQ(exceptionsSaved[5148], 1);
        EXPECT_EQ(get32(exceptionsSaved, 5152), 25);
        ASSERT_TRUE(shownAgain(window, 22, exceptions));
        EXPECT_EQ(bufferOf(exceptions), exceptionsSaved);
    }
}
