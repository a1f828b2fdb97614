// The dome tracking dialog on the simulated dome camera through the static
// library (the simulated fleet in this process): "Regional Block" turns the
// dome to the keep-watch preset chosen in the dialog at the chosen speed,
// the device records that order for the page's channel, and the shelter
// areas open on the snapshot taken after it.
#include "CConfigTarget.h"
#include "CDeviceConfigWidget.h"
#include "CDeviceTreeWidget.h"
#include "CDomeCameraPresetPoint.h"
#include "CRegulationDomeCamera.h"
#include "CVideoAnalyseConfig.h"
#include "DevSimFleet.h"
#include "FleetFacade.h"
#include "SimulatedGrid.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Works the dialogs as a user would and checks the result at the device's end, in the fleet's list
// of PTZ calls. A click that opens a dialog comes back only once that dialog is closed, so the
// steps for each dialog are queued on a zero timer before the click: the outer timer works the
// dome editor, the inner one the shelter areas. The connection and the facade are up before the
// window exists, and the window is gone before the facade stops.
constexpr char Address[] = "127.0.0.13"; // "Demo IPC H.265", a dome with tracking

int fleetId()
{
    for (const devsim::Device &d : devsim::Fleet::instance().devices())
        if (d.address == QLatin1String(Address))
            return d.id;
    return 0;
}

// Looks at direct children only, so the "Cancel" of a dialog nested under w is not taken for w's
// own; null when no text matches.
QPushButton *button(QWidget *w, const char *text)
{
    for (QPushButton *b : w->findChildren<QPushButton *>(QString(), Qt::FindDirectChildrenOnly))
        if (b->text() == QLatin1String(text))
            return b;
    return nullptr;
}

} // namespace

TEST(DomePresetFleet, RegionalBlockTurnsTheDomeToItsKeepWatchPresetFirst)
{
    const int id = fleetId();
    ASSERT_GT(id, 0);
    auto live = std::make_unique<SimulatedGrid>();
    ASSERT_TRUE(live->addDevice(Address, 34567, "Demo IPC H.265", 10000));
    const int device = live->deviceId();
    fleetfacade::start();
    {
        CDeviceConfigWidget window;
        window.resize(1200, 800);
        window.show();
        emit window.deviceTree()->channelClicked(device, 0);
        ASSERT_TRUE(SimulatedGrid::waitFor(
            [] { return CConfigTarget::current().ability(CVideoAnalyseConfig::DomeAbility); }, 8000));
        window.onFunctionSelected(24);
        auto *page = qobject_cast<CVideoAnalyseConfig *>(window.page(24));
        ASSERT_TRUE(page);
        ASSERT_TRUE(SimulatedGrid::waitFor([&] { return page->readSucceeded() && page->isEnabled(); }, 8000));
        auto *list = page->findChild<QComboBox *>("comboBoxArithmetic");
        // The list holds just the kinds the channel offers, so the entry is found by its kind and
        // not by a fixed index.
        list->setCurrentIndex(list->findData(CVideoAnalyseConfig::DomeKind));
        CRegulationDomeCamera *dome = page->domeEditor();
        CDomeCameraPresetPoint *shelter = dome->shelterDialog();
        // The fleet is shared by the whole process and may hold earlier calls: after 3 of them,
        // the first new one is at index 3, the one read below.
        const qsizetype callsBefore = devsim::Fleet::instance().ptzCalls(id).size();
        bool pictured = false;
        QTimer::singleShot(0, dome, [&] {
            dome->findChild<QComboBox *>("comboBoxKeepWatch")->setCurrentIndex(6);  // preset 7
            dome->findChild<QComboBox *>("comboBoxTrackSpeed")->setCurrentIndex(2); // "slow"
            QTimer::singleShot(0, shelter, [&] {
                auto *picture = shelter->findChild<QLabel *>("labelPic");
                // After a timeout this is false and Cancel is still clicked, so a missing snapshot
                // fails the test instead of leaving it inside the dialog.
                pictured = SimulatedGrid::waitFor([&] { return !picture->pixmap().isNull(); }, 8000);
                button(shelter, "Cancel")->click();
            });
            button(dome, "Regional Block")->click();
            button(dome, "Cancel")->click();
        });
        page->findChild<QToolButton *>("toolButtonRegulationSetting")->click();
        EXPECT_TRUE(pictured) << "the dome's snapshot reached the shelter areas";
        ASSERT_TRUE(
            SimulatedGrid::waitFor([&] { return devsim::Fleet::instance().ptzCalls(id).size() > callsBefore; }, 5000))
            << "the device saw no PTZ order";
        const devsim::PtzCall call = devsim::Fleet::instance().ptzCalls(id).at(int(callsBefore));
        EXPECT_EQ(call.command, CRegulationDomeCamera::GoToPreset);
        EXPECT_EQ(call.value, 7);
        EXPECT_EQ(call.channel, 0);
    }
    fleetfacade::stop();
}
