// Screenshot of the perimeter rule editor on the real library with the
// simulated DVR: the video analysis page's rule editor opened over the
// channel's snapshot with an alert area, a generated pentagon whose corner
// is then dragged with the mouse (see docs/DEVELOPMENT.md):
//   TORVIN_APP_DIR=$PWD/build/bin TORVIN_HOME=$(mktemp -d) xvfb-run -a -s "-screen 0 1920x1080x24"
//     scripts/with-openbox.sh build/tools/torvin_perimeter_shot editor.png (one line)
#include "CConfigTarget.h"
#include "CDeviceConfigWidget.h"
#include "CDeviceTreeWidget.h"
#include "CRegulationPaintMyLabel.h"
#include "CRegulationPainting.h"
#include "CSkinManager.h"
#include "CVideoAnalyseConfig.h"
#include "FleetFacade.h"
#include "ShotInput.h"
#include "SimulatedGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QPixmap>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

#include <cstdio>
#include <memory>

namespace {

constexpr char Address[] = "127.0.0.12"; // "Demo DVR"

int fail(const char *what)
{
    std::fprintf(stderr, "torvin_perimeter_shot: %s\n", what);
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString shot = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("perimeter.png");
    CSkinManager::loadSkin();
    CSkinManager::applyToApplication();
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
        SimulatedGrid::waitFor([&] { return window.outstandingReads() == 0; }, 8000);
        window.onFunctionSelected(24);
        auto *page = qobject_cast<CVideoAnalyseConfig *>(window.page(24));
        if (!page || !SimulatedGrid::waitFor([&] { return page->readSucceeded() && page->isEnabled(); }, 8000))
            return fail("the video analysis record was not read");
        auto *algorithms = page->findChild<QComboBox *>("comboBoxArithmetic");
        algorithms->setCurrentIndex(algorithms->findData(0)); // perimeter
        CRegulationPainting *editor = page->perimeterEditor();
        bool pictured = false;
        QObject::connect(page, &CVideoAnalyseConfig::updateRulePEACapturepic, editor,
                         [&](const QString &path) { pictured = !path.isEmpty(); });
        // The editor runs modally: it is drawn on and pictured from inside
        // its own loop, then cancelled.
        QTimer::singleShot(0, editor, [&] {
            if (!SimulatedGrid::waitFor([&] { return pictured && editor->isVisible(); }, 8000)) {
                rc = fail("no snapshot arrived for the rule editor");
            } else {
                editor->findChild<QRadioButton *>("radioButtonalertArea")->click();
                editor->findChild<QToolButton *>("toolButton_6")->click(); // five corners
                CRegulationPaintMyLabel *label = editor->drawing();
                const QPoint corner = label->vertex(0).toPoint();
                shotinput::drag(label, corner, corner + QPoint(60, -40));
                if (!shotinput::saveScreen(shot))
                    rc = fail("cannot write the picture");
            }
            editor->onButtonCancel();
        });
        page->findChild<QToolButton *>("toolButtonRegulationSetting")->click();
    }
    fleetfacade::detach();
    live.reset();
    fleetfacade::stop();
    return rc;
}
