// Development tool: runs Torvin's start-up on the real library, logs in with
// the first-run account and the simulated DVR, opens the recording-plan page
// (function 48), plans the DVR's first two channels on the "Device Set" tab,
// gives the first one a week of regular, motion and alarm periods and shows
// it on the "Time Set" tab, then saves a screenshot of the screen. Needs a
// real X server.
// Usage: torvin_record_plan_shot <page.png>
#include "CGlobalLogic.h"
#include "CModelManager.h"
#include "CSelvaneDeviceSetWidget.h"
#include "CSelvaneWidget.h"
#include "CTorvinMainWidget.h"
#include "FancyMessageBox.h"
#include "LiveFleet.h"
#include "ShotStartup.h"

#include <QApplication>
#include <QScreen>
#include <QTabWidget>

#include <cstdio>

namespace {

// A week that shows every kind: regular working hours, motion at night,
// alarm recording around the clock at the weekend.
Halvo_SelvaneTimeInfo week(int device)
{
    Halvo_SelvaneTimeInfo plan{};
    plan.DeviceID = device;
    plan.Channel = 0;
    for (int d = 1; d <= 5; ++d) {
        plan.Days[d].Periods[0] = {4, 8 * 3600, 18 * 3600};
        plan.Days[d].Periods[1] = {2, 0, 6 * 3600 + 1800};
        plan.Days[d].Periods[2] = {3, 20 * 3600, 86399};
    }
    for (int d : {0, 6}) {
        plan.Days[d].Periods[0] = {1, 0, 86399};
        plan.Days[d].Periods[1] = {4, 10 * 3600, 14 * 3600};
    }
    plan.Days[3].Periods[3] = {7, 12 * 3600, 13 * 3600};
    return plan;
}

int shoot(CTorvinMainWidget &window, int device, const QString &out)
{
    if (device <= 0 || !LiveFleet::logIn(device, 10000))
        return 3;
    window.showMaximized();
    // The DVR was stored before its first login told its channel count.
    Halvo_DeviceInfo record{};
    CGlobalLogic::Instance()->getDeviceInfo(device, &record);
    emit CGlobalLogic::Instance()->deviceRemoved(record);
    emit CGlobalLogic::Instance()->deviceAdded(record);
    CModelManager::Instance()->onDeviceConnected(device);
    window.onSelectedFuction(48);
    auto *page = qobject_cast<CSelvaneWidget *>(window.currentPage());
    if (!page) {
        std::fprintf(stderr, "torvin_record_plan_shot: function 48 shows no recording-plan page\n");
        return 4;
    }
    page->deviceSet()->onAddDeviceToSelvane(device, 0, QString());
    page->deviceSet()->onAddDeviceToSelvane(device, 1, QString());
    if (page->deviceSet()->tiles().size() != 2) {
        std::fprintf(stderr, "torvin_record_plan_shot: %d channels planned (%s)\n",
                     int(page->deviceSet()->tiles().size()), qPrintable(FancyMessageBox::Instance()->text()));
        return 5;
    }
    const Halvo_SelvaneTimeInfo plan = week(device);
    if (CGlobalLogic::Instance()->addSelvaneTime(&plan) != 1) {
        std::fprintf(stderr, "torvin_record_plan_shot: the week was not stored\n");
        return 5;
    }
    page->tabs()->setCurrentIndex(2);
    LiveFleet::waitFor([] { return false; }, 1500);
    if (!QGuiApplication::primaryScreen()->grabWindow(0).save(out)) {
        std::fprintf(stderr, "torvin_record_plan_shot: cannot write %s\n", qPrintable(out));
        return 6;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <page.png>\n", argv[0]);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    return runShotStartup(app, [&](CTorvinMainWidget &window, int device) { return shoot(window, device, out); });
}
