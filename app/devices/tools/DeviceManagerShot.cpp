// Screenshot of the device manager page on the real library under a real X
// server: the first devices of the simulated default fleet in the device
// list, the others found by the network search above it:
//   xvfb-run -s "-screen 0 1400x900x24" torvin_devmanager_shot out.png
#include "CDeviceManagerWidget.h"
#include "CGlobalData.h"
#include "CGlobalLogic.h"
#include "CModelManager.h"
#include "CSkinManager.h"
#include "DefaultUser.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QPixmap>

#include <cstdio>
#include <functional>

namespace {

bool waitFor(const std::function<bool()> &done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

struct FleetDevice
{
    const char *name;
    const char *address;
    int port;
    int vendor;
};

// The default fleet (README, "Simulated fleet").
const FleetDevice kFleet[] = {
    {"Demo NVR", "127.0.0.11", 34567, 0},       {"Demo DVR", "127.0.0.12", 34567, 0},
    {"Demo IPC H.265", "127.0.0.13", 34567, 0}, {"Demo Fisheye", "127.0.0.14", 34567, 0},
    {"Demo Decoder", "127.0.0.15", 34567, 0},   {"Tamrel", "127.0.0.16", 34567, 8},
    {"Demo IPC (9)", "127.0.0.17", 25001, 9},   {"Demo NVR (10)", "127.0.0.18", 34567, 10},
    {"ONVIF Camera", "127.0.0.21", 80, 1},      {"Hik NVR", "127.0.0.22", 8000, 2},
    {"Dahua DVR", "127.0.0.23", 37777, 3},
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("devmanager.png");
    CSkinManager::loadSkin();
    app.setStyleSheet(CSkinManager::loadStyleSheet());

    CGlobalLogic *facade = CGlobalLogic::Instance();
    CModelManager *models = CModelManager::Instance();
    if (facade->userLogin(DefaultUser::kName, QStringLiteral("admin"), HALVO_USER_ACCOUNT_LOCAL, nullptr) <= 0) {
        std::fprintf(stderr, "torvin_devmanager_shot: the superuser did not log in\n");
        return 1;
    }
    facade->loadLocalDevices();
    const int group = facade->addGroup(QStringLiteral("Fleet"));
    constexpr int Listed = 7;
    for (const FleetDevice &d : kFleet) {
        if (&d - kFleet >= Listed)
            break;
        facade->addDevice(group > 0 ? group : 0, 0, QLatin1String(d.address), d.port, QString(),
                          QString::fromLatin1(DefaultUser::kName), QString(), QString::fromUtf8(d.name), d.vendor, 1, 2,
                          1);
    }
    models->startStatusThread();

    CDeviceManagerWidget page;
    page.resize(1360, 800);
    page.show();
    page.onSearchDevice();
    waitFor([] { return CModelManager::onlineDevicesNum >= Listed; }, 15000);
    waitFor([] { return false; }, 1500); // status answers and the search settle
    const bool saved = page.grab().save(out);
    models->stopStatusThread();
    if (!saved) {
        std::fprintf(stderr, "torvin_devmanager_shot: cannot write %s\n", qPrintable(out));
        return 1;
    }
    return 0;
}
