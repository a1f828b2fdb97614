// Screenshot of the licence-plate configuration dialog on its LED screen
// page, over the real library and the simulated licence-plate camera, and
// optionally of the plate-area dialog over a snapshot (see docs/DEVELOPMENT.md):
//   TORVIN_APP_DIR=$PWD/build/bin TORVIN_HOME=$(mktemp -d) xvfb-run -a -s "-screen 0 1600x900x24"
//     scripts/with-openbox.sh build/tools/torvin_plate_config_shot led.png [area.png] (one line)
#include "CLPRLedShowConfigWidget.h"
#include "CLPRPlateAreaSetDialog.h"
#include "CLprConfigDialog.h"
#include "CLprFunctionExchange.h"
#include "CSkinManager.h"
#include "FleetFacade.h"
#include "SimulatedGrid.h"
#include "ui_CLPRLedShowConfigWidget.h"
#include "ui_CLprConfigDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

constexpr char Address[] = "127.0.0.31";

int fail(const char *what)
{
    std::fprintf(stderr, "torvin_plate_config_shot: %s\n", what);
    return 1;
}

bool screen(const QString &path)
{
    SimulatedGrid::waitFor([] { return false; }, 800);
    return QGuiApplication::primaryScreen()->grabWindow(0).save(path);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString ledShot = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("led.png");
    const QString areaShot = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    CSkinManager::loadSkin();
    CSkinManager::applyToApplication();
    auto live = std::make_unique<SimulatedGrid>();
    if (!live->addDevice(Address, 34567, "Demo LPR Camera", 10000))
        return fail("the simulated plate camera did not log in");
    fleetfacade::start();
    int rc = 0;
    {
        CLprConfigDialog dialog;
        dialog.setDeviceChannel(live->deviceId(), 0);
        dialog.show();
        dialog.form()->tabWidgetLPRConfig->setCurrentIndex(2);
        CLPRLedShowConfigWidget *led = dialog.ledPage();
        if (!SimulatedGrid::waitFor([&] { return !led->exchange()->readPending(); }, 8000))
            return fail("the LED record was not read");
        // A plan as a user sets it up: time and free spaces while idle, the
        // plate and a welcome while a vehicle waits.
        led->box(0, CLPRLedShowConfigWidget::Time)->click();
        led->box(1, CLPRLedShowConfigWidget::VehLeft)->click();
        led->box(2, CLPRLedShowConfigWidget::PlateCode)->click();
        led->box(3, CLPRLedShowConfigWidget::Welcome)->click();
        led->form()->checkBoxAudio->setChecked(true);
        led->onBtnApply();
        if (!SimulatedGrid::waitFor([&] { return !led->exchange()->writePending(); }, 8000))
            return fail("the LED record was not written");
        if (!screen(ledShot))
            rc = fail("cannot write the LED picture");
        dialog.close();

        if (!areaShot.isEmpty()) {
            QTemporaryDir dir;
            const QString snapshot = dir.filePath(QStringLiteral("snapshot.png"));
            QImage picture(1280, 720, QImage::Format_RGB32);
            picture.fill(QColor(70, 80, 90));
            picture.save(snapshot);
            CLPRPlateAreaSetDialog area;
            area.setDeviceChannel(live->deviceId(), 0);
            area.setPlateAreaConfig(nullptr, snapshot);
            area.show();
            if (!SimulatedGrid::waitFor([&] { return area.readSucceeded(); }, 8000))
                return fail("the plate detection record was not read");
            if (!screen(areaShot))
                rc = fail("cannot write the plate-area picture");
        }
    }
    fleetfacade::detach();
    live.reset();
    fleetfacade::stop();
    return rc;
}
