// Screenshot of the motion detection tab on the real library with the
// simulated DVR: the region editor opened over the camera's snapshot and a
// region drawn with the mouse (see docs/DEVELOPMENT.md):
//   TORVIN_APP_DIR=$PWD/build/bin TORVIN_HOME=$(mktemp -d) xvfb-run -a -s "-screen 0 1920x1080x24"
//     scripts/with-openbox.sh build/tools/torvin_motion_shot page.png screen.png (one line)
#include "CAreaSelect.h"
#include "CConfigTarget.h"
#include "CDeviceConfigWidget.h"
#include "CDeviceTreeWidget.h"
#include "CMotionDetectArea.h"
#include "CSkinManager.h"
#include "CVDMotionDetect.h"
#include "CVideoDetectConfig.h"
#include "DevSimFleet.h"
#include "FleetFacade.h"
#include "Pardix.h"
#include "ShotInput.h"
#include "SimulatedGrid.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QToolButton>

#include <cstdio>
#include <memory>

namespace {

constexpr char Address[] = "127.0.0.12";

int fail(const char *what)
{
    std::fprintf(stderr, "torvin_motion_shot: %s\n", what);
    return 1;
}

// Presses on one cell and releases on another: the rectangle between them
// toggles, as a user's drag does.
void drawRegion(CMotionDetectArea *grid, int row0, int col0, int row1, int col1)
{
    const QPoint from = grid->cellRect(row0, col0).center(), to = grid->cellRect(row1, col1).center();
    shotinput::drag(grid, from, to);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString pageShot = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("motion-page.png");
    const QString editorShot = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("motion-region.png");
    CSkinManager::loadSkin();
    CSkinManager::applyToApplication();
    // the three video detection tabs
    if (!shotinput::offerAbilities(Address, {13, 14, 15}))
        return fail("the simulated DVR is not in the fleet");
    auto live = std::make_unique<SimulatedGrid>();
    if (!live->addDevice(Address, 34567, "Demo DVR", 10000))
        return fail("the simulated DVR did not log in");
    fleetfacade::start();
    int rc = 0;
    {
        CDeviceConfigWidget window;
        window.resize(1200, 800);
        window.show();
        emit window.deviceTree()->channelClicked(live->deviceId(), 0);
        if (!SimulatedGrid::waitFor([] { return CConfigTarget::current().ability(13); }, 8000))
            return fail("no ability record");
        window.onFunctionSelected(23);
        auto *tabs = qobject_cast<CVideoDetectConfig *>(window.page(23));
        CVDMotionDetect *motion = tabs ? tabs->motionPage() : nullptr;
        if (!motion || !SimulatedGrid::waitFor([&] { return motion->readSucceeded() && motion->isEnabled(); }, 8000))
            return fail("the motion record was not read");
        motion->regionButton()->click();
        CAreaSelect *area = motion->areaDialog();
        if (!SimulatedGrid::waitFor([&] { return area->isVisible(); }, 8000))
            return fail("no snapshot arrived");
        // Clear the device's region, then draw one over the middle.
        CMotionDetectArea *grid = area->grid();
        for (int r = 0; r < area->rows(); ++r)
            for (int c = 0; c < area->columns(); ++c)
                grid->setCellValue(r, c, 0);
        drawRegion(grid, 5, 7, 11, 15);
        SimulatedGrid::waitFor([] { return false; }, 800);
        if (!window.grab().save(pageShot))
            rc = fail("cannot write the page picture");
        if (!QGuiApplication::primaryScreen()->grabWindow(0).save(editorShot))
            rc = fail("cannot write the screen picture");
        area->onbtnCancel();
    }
    fleetfacade::detach();
    live.reset();
    fleetfacade::stop();
    return rc;
}
