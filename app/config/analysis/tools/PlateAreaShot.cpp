// Screenshots of the plate and face detection tabs on the real library with
// the simulated DVR: the plate dialog and the face area dialog opened over
// the camera's snapshot, each with an area drawn with the mouse (see docs/DEVELOPMENT.md):
//   TORVIN_APP_DIR=$PWD/build/bin TORVIN_HOME=$(mktemp -d) xvfb-run -a -s "-screen 0 1920x1080x24"
//     scripts/with-openbox.sh build/tools/torvin_plate_shot plate.png face.png [page.png] (one line)
// The optional third picture is the plate tab itself with the device's record.
#include "CConfigTarget.h"
#include "CDetectAreaLabel.h"
#include "CDeviceConfigWidget.h"
#include "CDeviceTreeWidget.h"
#include "CFaceDetectConfig.h"
#include "CFaceDetectSelectAreaConfig.h"
#include "CIntelligentAlarmConfig.h"
#include "CLPRConfig.h"
#include "CLPRDetectConfig.h"
#include "CSkinManager.h"
#include "DevSimFleet.h"
#include "FleetFacade.h"
#include "Pardix.h"
#include "ShotInput.h"
#include "SimulatedGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QScreen>
#include <QTabWidget>

#include <cstdio>
#include <memory>

namespace {

// The abilities and the simulated device are both registered under this address, so the two calls
// have to keep using the same one.
constexpr char Address[] = "127.0.0.12";

// Returns 1 so that a caller can either leave main with it at once or keep it in rc and carry on.
int fail(const char *what)
{
    std::fprintf(stderr, "torvin_plate_shot: %s\n", what);
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    // The application object comes before any widget or pixmap. It also removes the options Qt
    // itself understands from argv, so the picture names are read only afterwards.
    QApplication app(argc, argv);
    const QString plateShot = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("plate.png");
    const QString faceShot = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("face.png");
    // An empty name means that no page picture is wanted; the other two pictures fall back to
    // default names.
    const QString pageShot = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    CSkinManager::loadSkin();
    CSkinManager::applyToApplication();
    // plate and face detection
    if (!shotinput::offerAbilities(Address, {175, 178}))
        return fail("the simulated DVR is not in the fleet");
    // Held by pointer so that the shutdown can destroy it between detach and stop.
    auto live = std::make_unique<SimulatedGrid>();
    if (!live->addDevice(Address, 34567, "Demo DVR", 10000))
        return fail("the simulated DVR did not log in");
    fleetfacade::start();
    // A picture that cannot be written is remembered here and the run goes on to the next one,
    // while a missing record or dialog ends the run at once.
    int rc = 0;
    {
        // The inner block destroys the window before the facade is detached.
        CDeviceConfigWidget window;
        window.resize(1200, 800);
        window.show();
        emit window.deviceTree()->channelClicked(live->deviceId(), 0);
        if (!SimulatedGrid::waitFor([] { return CConfigTarget::current().ability(178); }, 8000))
            return fail("no ability record");
        window.onFunctionSelected(29);
        // The cast gives null if page 29 is of another type; plate is then null too and the check
        // below ends the run.
        auto *container = qobject_cast<CIntelligentAlarmConfig *>(window.page(29));
        CLPRDetectConfig *plate = container ? container->platePage() : nullptr;
        if (!plate || !SimulatedGrid::waitFor([&] { return plate->readSucceeded() && plate->isEnabled(); }, 8000))
            return fail("the plate record was not read");
        // Taken before the dialog opens, so that nothing covers the tab.
        if (!pageShot.isEmpty() && !shotinput::saveScreen(pageShot))
            rc = fail("cannot write the page picture");
        plate->onBtnLprInfoSetting();
        CLPRConfig *lpr = plate->plateDialog();
        if (!SimulatedGrid::waitFor([&] { return lpr->isVisible(); }, 8000))
            return fail("no snapshot arrived for the plate dialog");
        lpr->findChild<QComboBox *>("comboBoxProvinceName")->setCurrentIndex(2);
        lpr->findChild<QComboBox *>("comboBoxCityName")->setCurrentIndex(4);
        // The drag runs 400 to the right and 110 down.
        shotinput::drag(lpr->picture(), {60, 150}, {460, 260});
        if (!shotinput::saveScreen(plateShot))
            rc = fail("cannot write the plate picture");
        lpr->onCancel();

        container->tabs()->setCurrentIndex(1);
        CFaceDetectConfig *face = container->facePage();
        // The face tab has a record of its own, so the wait for the plate record does not cover
        // it.
        if (!SimulatedGrid::waitFor([&] { return face->readSucceeded() && face->isEnabled(); }, 8000))
            return fail("the face record was not read");
        face->onBtnLprInfoSetting();
        CFaceDetectSelectAreaConfig *area = face->areaDialog();
        if (!SimulatedGrid::waitFor([&] { return area->isVisible(); }, 8000))
            return fail("no snapshot arrived for the face dialog");
        // Drawn backwards, from the lower right corner to the upper left: 220 to the left and 200
        // up.
        shotinput::drag(area->picture(), {420, 260}, {200, 60});
        if (!shotinput::saveScreen(faceShot))
            rc = fail("cannot write the face picture");
        area->onCancel();
    }
    fleetfacade::detach();
    live.reset();
    fleetfacade::stop();
    return rc;
}
