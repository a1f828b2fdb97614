// The video loss and alarm output pages over the facade and the real library
// with a simulated DVR: the device's own records shown, edits saved, read
// back through the library, and the device's "saved, restart needed".
#include "CAlarmOutputConfig.h"
#include "CConfigTarget.h"
#include "CDeviceConfigWidget.h"
#include "CDeviceTreeWidget.h"
#include "CGlobalLogic.h"
#include "CMessageBox.h"
#include "CVDVideoLoss.h"
#include "CVideoDetectConfig.h"
#include "DevSimFleet.h"
#include "FleetFacade.h"
#include "Pardix.h"
#include "SimulatedGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

constexpr char Address[] = "127.0.0.12";
constexpr int VideoLoss = 2000 + 49;

// Looks the device up by its address on each call; 0 means that the fleet has no device there.
int fleetId()
{
    for (const devsim::Device &d : devsim::Fleet::instance().devices())
        if (d.address == QLatin1String(Address))
            return d.id;
    return 0;
}

// Offset 152 is the linkage block at 24 plus the record delay at 128 within it. A record too short
// to hold the delay, such as the empty one before a save, gives 0.
int recordDelay(const QByteArray &videoLoss)
{
    int32_t v = 0;
    if (videoLoss.size() >= 156)
        std::memcpy(&v, videoLoss.constData() + 152, sizeof v);
    return v;
}

// Asks the fleet anew on each call, so a waiting loop sees a save once it has landed. A missing
// record gives an empty array.
QByteArray stored(int command, int channel)
{
    devsim::Device d;
    devsim::Fleet::instance().device(fleetId(), &d);
    return d.configs.value({command, channel});
}

} // namespace

// The steps build on each other: the first save is what the second opening of the page must show,
// and the later delay edit starts from that state.
TEST(AlarmPagesFleet, VideoLossAndAlarmOutputsRoundTripThroughTheLibrary)
{
    ASSERT_TRUE(devsim::Fleet::instance().update(fleetId(), [](devsim::Device &d) {
        d.alarmIn = 4;
        d.alarmOut = 2;
        QByteArray ability(204, '\0');
        ability[15] = 1; // video loss only
        ability[16] = 1;
        // The same ability bytes are stored for the device (-1) and for channel 0, so a query for
        // either gets the same answer.
        for (int channel : {-1, 0})
            d.configs.insert({PARDIX_CMD_SYSTEM_FUNCTION, channel}, ability);
        // With no stored record at the start, a non-empty one later shows that the page's save has
        // arrived.
        d.configs.remove({VideoLoss, 0});
        d.configs.remove({PARDIX_CMD_ALARM_OUT, -1});
    }));
    auto live = std::make_unique<SimulatedGrid>();
    ASSERT_TRUE(live->addDevice(Address, 34567, "Demo DVR", 10000));
    const int device = live->deviceId();
    fleetfacade::start();
    int questions = 0;
    // The hook answers message boxes in place of a user and counts them, so the restart question
    // cannot block the test.
    CMessageBox::setExecHook([&](CMessageBox &) {
        ++questions;
        return 1; // "No": no reboot
    });
    {
        CDeviceConfigWidget window;
        window.resize(1200, 800);
        window.show();
        emit window.deviceTree()->channelClicked(device, 0);
        // The tabs are built from the ability record at the moment the container is shown, so
        // function 23 is selected only after the record has arrived.
        ASSERT_TRUE(SimulatedGrid::waitFor([] { return CConfigTarget::current().ability(15); }, 8000));
        window.onFunctionSelected(23);
        auto *tabs = qobject_cast<CVideoDetectConfig *>(window.page(23));
        ASSERT_TRUE(tabs);
        // The page pointer stays null until its tab is first offered, so it is tested before the
        // read is asked about.
        ASSERT_TRUE(SimulatedGrid::waitFor(
            [&] { return tabs->videoLossPage() && tabs->videoLossPage()->readSucceeded(); }, 8000));
        CVDVideoLoss *page = tabs->videoLossPage();
        // Copied before the edits, as the reference for the byte comparison after the save.
        const QByteArray before = QByteArray(page->configBuffer(), page->configLength());
        auto *records = page->findChild<QComboBox *>("comboBoxRecordChannel");
        ASSERT_EQ(records->count(), 4) << "the DVR's four channels";
        EXPECT_EQ(page->findChild<QLineEdit *>("lineEditRecordDelay")->text(), "10");
        records->setCurrentIndex(2);
        page->findChild<QCheckBox *>("checkBoxEnableRecord")->setChecked(true);
        page->findChild<QLineEdit *>("lineEditRecordDelay")->setText("120");
        tabs->onApply();
        ASSERT_TRUE(SimulatedGrid::waitFor([&] { return !stored(VideoLoss, 0).isEmpty(); }, 8000));
        const QByteArray saved = stored(VideoLoss, 0);
        ASSERT_EQ(saved.size(), CVDVideoLoss::Size);
        for (int i = 0; i < saved.size(); ++i) {
            // The edited flag and delay, the record linkage switched on, and the PTZ
            // linkage flag that every save sets.
            if (i == 24 + 2 || (i >= 152 && i < 156) || i == 24 + 2340 || i == 24 + 2344)
                continue;
            ASSERT_EQ(saved[i], before[i]) << "byte " << i << " went back as the device had it";
        }
        // Channel 3 has index 2, so its record flag is at 24 + 2 = 26; the switch for recording as
        // a whole is at 24 + 2340 = 2364.
        EXPECT_EQ(saved[24 + 2], 1);
        EXPECT_EQ(saved[24 + 2340], 1);

        // Read back through the library: the page shows what was saved.
        window.onReturnMainPanel();
        window.onFunctionSelected(23);
        ASSERT_TRUE(SimulatedGrid::waitFor([&] { return page->readSucceeded() && page->isEnabled(); }, 8000));
        EXPECT_EQ(records->itemText(2), "Channel3 Enable");
        EXPECT_EQ(page->findChild<QLineEdit *>("lineEditRecordDelay")->text(), "120");
        EXPECT_EQ(QByteArray(page->configBuffer(), page->configLength()), saved);

        // The device keeps the record and asks for a restart.
        devsim::Fleet::instance().update(fleetId(), [](devsim::Device &d) {
            d.faults.forcedErrors.insert(QStringLiteral("setconfig-restart"), -11400);
        });
        page->findChild<QLineEdit *>("lineEditRecordDelay")->setText("200");
        tabs->onApply();
        // The question follows the device's answer to the save, so the test polls for it before
        // looking at the stored delay.
        ASSERT_TRUE(SimulatedGrid::waitFor([&] { return questions == 1; }, 8000));
        EXPECT_EQ(recordDelay(stored(VideoLoss, 0)), 200);
        // Cleared here so that the restart answer does not carry over to the alarm output save
        // below.
        devsim::Fleet::instance().update(
            fleetId(), [](devsim::Device &d) { d.faults.forcedErrors.remove(QStringLiteral("setconfig-restart")); });

        window.onReturnMainPanel();
        window.onFunctionSelected(28);
        auto *outputs = qobject_cast<CAlarmOutputConfig *>(window.page(28));
        ASSERT_TRUE(outputs);
        ASSERT_TRUE(SimulatedGrid::waitFor([&] { return outputs->readSucceeded(); }, 8000));
        auto *manual = outputs->findChild<QRadioButton *>("radioButton2_2");
        // The device was given two alarm outputs, so row 2 is shown and row 3 is hidden.
        ASSERT_TRUE(manual->isVisibleTo(outputs));
        EXPECT_FALSE(outputs->findChild<QRadioButton *>("radioButton3_2")->isVisibleTo(outputs));
        manual->setChecked(true);
        outputs->onApply();
        // The entries are 8 bytes each from offset 16, so output 2 has its mode at 24, and its
        // second button stores 1.
        ASSERT_TRUE(SimulatedGrid::waitFor(
            [&] {
                const QByteArray r = stored(PARDIX_CMD_ALARM_OUT, -1);
                return r.size() == 528 && r[24] == 1;
            },
            8000));
    }
    // The hook refers to the local counter, so it has to go before this function returns.
    CMessageBox::setExecHook(nullptr);
}
